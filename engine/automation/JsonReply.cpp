// JsonReply.cpp: answer-line builder and checks.
#include "engine/automation/JsonReply.h"

#include <rapidjson/document.h>

#include <cmath>

namespace eng {

// Builds an answer object step by step: construction opens it and writes "ok", the field methods
// append members in call order, and str closes it and hands back the text. String values pass
// through cleanUtf8 on their way to the writer, so arbitrary bytes cannot spoil the output. The
// functions at the end go the other way, parsing finished text to tell whether it is an answer and
// whether it reports success.
JsonReply::JsonReply(bool ok) : writer_(buf_) {
    writer_.StartObject();
    writer_.Key("ok");
    writer_.Bool(ok);
}

std::string JsonReply::error(const std::string& message) {
    JsonReply r(false);
    r.field("error", message);
    return r.str();
}

JsonReply& JsonReply::key(const char* k) {
    writer_.Key(k);
    return *this;
}

JsonReply& JsonReply::field(const char* k, const std::string& v) {
    writer_.Key(k);
    writeString(writer_, v);
    return *this;
}

// Without this overload a string literal would pick the bool one, because pointer to bool is a
// built-in conversion and beats the one to std::string. A null pointer is written as "".
JsonReply& JsonReply::field(const char* k, const char* v) { return field(k, std::string(v ? v : "")); }

JsonReply& JsonReply::field(const char* k, bool v) {
    writer_.Key(k);
    writer_.Bool(v);
    return *this;
}

JsonReply& JsonReply::field(const char* k, int v) {
    writer_.Key(k);
    writer_.Int(v);
    return *this;
}

JsonReply& JsonReply::field(const char* k, long long v) {
    writer_.Key(k);
    writer_.Int64(v);
    return *this;
}

JsonReply& JsonReply::field(const char* k, unsigned v) {
    writer_.Key(k);
    writer_.Uint(v);
    return *this;
}

JsonReply& JsonReply::field(const char* k, double v) {
    writer_.Key(k);
    // JSON has no NaN or infinity, and RapidJSON's writer refuses them by default, which would
    // leave the key without a value; null keeps the pair complete.
    if (std::isfinite(v))
        writer_.Double(v);
    else
        writer_.Null();
    return *this;
}

JsonReply& JsonReply::nullField(const char* k) {
    writer_.Key(k);
    writer_.Null();
    return *this;
}

JsonReply& JsonReply::rawField(const char* k, const std::string& json) {
    writer_.Key(k);
    rapidjson::Document d;
    // The text must be a single JSON value; anything after it is a parse error and so gives null.
    // Writing the parsed document, not the text itself, also drops the original's spacing.
    d.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (d.HasParseError())
        writer_.Null();
    else
        d.Accept(writer_);
    return *this;
}

std::string JsonReply::str() {
    // The flag stops a repeated call from ending the object twice.
    if (!closed_) {
        writer_.EndObject();
        closed_ = true;
    }
    return std::string(buf_.GetString(), buf_.GetSize());
}

size_t utf8SequenceLength(const std::string& s, size_t i) {
    // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
    // of the string fails without separate length checks.
    auto at = [&](size_t k) { return k < s.size() ? (unsigned char)s[k] : 0u; };
    auto cont = [](unsigned c, unsigned lo = 0x80, unsigned hi = 0xBF) { return c >= lo && c <= hi; };
    const unsigned c = at(i);
    if (c < 0x80) return 1;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) return cont(at(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would be the
        // surrogate U+D800; these limits refuse both.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return cont(at(i + 1), lo, hi) && cont(at(i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F4 90 80 80 would be U+110000, one past the last code point, so F4 stops at 8F.
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(at(i + 1), lo, hi) && cont(at(i + 2)) && cont(at(i + 3)) ? 4 : 0;
    }
    return 0;
}

std::string cleanUtf8(const std::string& s) {
    std::string clean;
    clean.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (n > 0) {
            clean.append(s, i, n);
            i += n;
        } else {
            // One byte is skipped at a time, so a valid character right after the damage survives:
            // E2 82 41 becomes two replacement characters and then A.
            clean += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return clean;
}

void JsonReply::writeString(Writer& w, const std::string& s) {
    // Bytes that are not valid UTF-8 become U+FFFD so every answer is valid UTF-8.
    const std::string clean = cleanUtf8(s);
    w.String(clean.data(), rapidjson::SizeType(clean.size()));
}

void JsonReply::writeNumber(Writer& w, double v) {
    if (!std::isfinite(v)) {
        w.Null();
        return;
    }
    // Rounding to four places would overflow for huge values; those have no fraction to show.
    if (std::fabs(v) >= 1e15) {
        w.Double(v);
        return;
    }
    // 0.30000001192 becomes 3000 after scaling and rounding, then 0.3. A whole result is written
    // as an integer, so 640.0 reads 640 and -0.00001 reads 0.
    double r = std::round(v * 10000.0) / 10000.0;
    if (r == std::floor(r) && std::fabs(r) < 9e15)
        w.Int64((long long)r);
    else
        w.Double(r);
}

namespace {
// -1: not an answer object; 0: "ok":false; 1: "ok":true.
int answerState(const std::string& text) {
    rapidjson::Document d;
    // The iterative parser keeps its nesting on the heap, so deeply nested text does not use up
    // the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (d.HasParseError() || !d.IsObject()) return -1;
    auto it = d.FindMember("ok");
    // A number such as "ok":1 does not count; the member must be a real boolean.
    if (it == d.MemberEnd() || !it->value.IsBool()) return -1;
    return it->value.GetBool() ? 1 : 0;
}
}  // namespace

bool isAnswerObject(const std::string& text) { return answerState(text) >= 0; }

bool answerIsOk(const std::string& text) { return answerState(text) == 1; }

}  // namespace eng
