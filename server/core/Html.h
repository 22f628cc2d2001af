// Html.h: the pages' common frame, escaping and cookies.
#pragma once
#include <map>
#include <string>

#include "server/core/ServerTypes.h"

namespace srv {

std::string htmlEscape(const std::string& text);
// A complete page: plain HTML with a little inline style, readable in the game's text web
// view and in a browser. body is already HTML.
Reply htmlPage(int status, const std::string& title, const std::string& body);
std::map<std::string, std::string> parseCookies(const std::string& header);
// Set-Cookie value: HttpOnly, SameSite=Lax, Path=/, and Secure unless the server runs
// without TLS (loopback tests only).
std::string cookieLine(const std::string& name, const std::string& value, int64_t maxAgeSeconds,
                       bool secure = true);

}  // namespace srv
