// FormCodec.h: application/x-www-form-urlencoded bodies, both directions.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace srv {

// "%41" -> "A", "+" -> " ". nullopt for a broken escape ("%4", "%zz") or a decoded NUL.
std::optional<std::string> percentDecode(const std::string& text);
// Every byte but A-Z a-z 0-9 - . _ ~ is written as %XX.
std::string percentEncode(const std::string& text);
// Name=value pairs joined by "&". nullopt when a pair does not decode or a name repeats
// (a repeated name is a request someone built to confuse the handler).
std::optional<std::map<std::string, std::string>> parseForm(const std::string& body);

}  // namespace srv
