// JsonRead.h: tolerant readers over RapidJSON values for text that comes from outside.
#pragma once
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

inline int integer(const rapidjson::Value& o, const char* key, int def = 0) {
    const rapidjson::Value* v = member(o, key);
    if (!v) return def;
    if (v->IsInt()) return v->GetInt();
    if (v->IsNumber()) return static_cast<int>(v->GetDouble());
    return def;
}

inline std::vector<int> intArray(const rapidjson::Value& o, const char* key) {
    std::vector<int> out;
    const rapidjson::Value* v = member(o, key);
    if (!v || !v->IsArray()) return out;
    for (auto& e : v->GetArray())
        if (e.IsInt()) out.push_back(e.GetInt());
        else if (e.IsNumber()) out.push_back(static_cast<int>(e.GetDouble()));
    return out;
}

inline std::string write(const rapidjson::Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace jsonread
