// JsonUtil.cpp: bounded JSON parsing and writing.
#include "server/core/JsonUtil.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace srv {

namespace {
// Depth of brackets outside strings: a cheap check before any tree is built.
bool depthWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false, escape = false;
    for (char c : text) {
        if (inString) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}
}  // namespace

bool parseJsonObject(const std::string& text, rapidjson::Document& out, int maxDepth) {
    if (!depthWithin(text, maxDepth)) return false;
    out.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
    return !out.HasParseError() && out.IsObject();
}

std::string writeJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

std::string jsonString(const std::string& s) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace srv
