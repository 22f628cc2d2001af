// JsonReply.h: builds one answer line of the automation driver with RapidJSON's writer.
#pragma once
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace eng {

// JsonReply r;  r.field("frames", 3);  return r.str();   ->  {"ok":true,"frames":3}
// Use writer() for nested values: after key(), write exactly one value.
class JsonReply {
public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    explicit JsonReply(bool ok = true);
    static std::string ok() { return JsonReply().str(); }
    static std::string error(const std::string& message);

    JsonReply& key(const char* k);
    JsonReply& field(const char* k, const std::string& v);
    JsonReply& field(const char* k, const char* v);
    JsonReply& field(const char* k, bool v);
    JsonReply& field(const char* k, int v);
    JsonReply& field(const char* k, long long v);
    JsonReply& field(const char* k, unsigned v);
    JsonReply& field(const char* k, double v);
    JsonReply& nullField(const char* k);
    // Inserts a JSON value given as text (validated; null when it does not parse).
    JsonReply& rawField(const char* k, const std::string& json);
    Writer& writer() { return writer_; }
    // Closes the object; call once.
    std::string str();

    // Writes a string that may hold any bytes: invalid UTF-8 is replaced, never rejected.
    static void writeString(Writer& w, const std::string& s);
    // Floats from the scene rounded to 1e-4, so dumps read 0.3 rather than 0.30000001192.
    static void writeNumber(Writer& w, double v);

private:
    rapidjson::StringBuffer buf_;
    Writer writer_;
    bool closed_ = false;
};

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 where none starts.
size_t utf8SequenceLength(const std::string& s, size_t i);
// s with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string cleanUtf8(const std::string& s);

// True when text is one JSON object with a boolean "ok" member.
bool isAnswerObject(const std::string& text);
// True when text is such an object with "ok":true.
bool answerIsOk(const std::string& text);

}  // namespace eng
