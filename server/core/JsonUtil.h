// JsonUtil.h: JSON from outside, parsed without recursion, and compact JSON text out.
#pragma once
#include <string>

#include <rapidjson/document.h>

namespace srv {

// Iterative parse (deep nesting cannot overflow the stack) capped at a nesting depth;
// true only for an object.
bool parseJsonObject(const std::string& text, rapidjson::Document& out, int maxDepth = 32);
std::string writeJson(const rapidjson::Value& v);
// A JSON string literal with its quotes.
std::string jsonString(const std::string& s);

}  // namespace srv
