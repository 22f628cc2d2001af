// JsonRead.h: tolerant readers over RapidJSON values for text that comes from outside.
#pragma once
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace jsonread {

// Iterative parse (no recursion, so deep nesting cannot overflow the stack).
inline bool parse(rapidjson::Document& doc, const std::string& text) {
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !doc.HasParseError();
}

inline const rapidjson::Value* member(const rapidjson::Value& o, const char* key) {
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

inline std::string str(const rapidjson::Value& o, const char* key, const std::string& def = "") {
    const rapidjson::Value* v = member(o, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// A number as an int: fractions drop toward zero, values beyond int saturate. The parser turns
// an overflowing literal (1e400) into infinity without an error, so non-finite is "no number".
inline bool toInt(const rapidjson::Value& v, int& out) {
    if (v.IsInt()) {
        out = v.GetInt();
        return true;
    }
    if (!v.IsNumber()) return false;
    const double d = v.GetDouble();
    if (!std::isfinite(d)) return false;
    out = d >= 2147483647.0 ? INT_MAX : d <= -2147483648.0 ? INT_MIN : static_cast<int>(d);
    return true;
}

inline int integer(const rapidjson::Value& o, const char* key, int def = 0) {
    const rapidjson::Value* v = member(o, key);
    int out;
    return v && toInt(*v, out) ? out : def;
}

// A finite number, or def.
inline double number(const rapidjson::Value& o, const char* key, double def = 0) {
    const rapidjson::Value* v = member(o, key);
    if (!v || !v->IsNumber()) return def;
    const double d = v->GetDouble();
    return std::isfinite(d) ? d : def;
}

inline std::vector<int> intArray(const rapidjson::Value& o, const char* key) {
    std::vector<int> out;
    const rapidjson::Value* v = member(o, key);
    if (!v || !v->IsArray()) return out;
    int n;
    for (auto& e : v->GetArray())
        if (toInt(e, n)) out.push_back(n);
    return out;
}

inline std::string write(const rapidjson::Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace jsonread
