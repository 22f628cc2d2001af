// Plist.cpp: a small XML reader for the property-list subset our files use.
#include "engine/services/Plist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/services/FileUtils.h"

namespace eng {

namespace {
// Turns property-list XML into a tree of PlistValue and reads that tree leniently. Plist::readFile
// fetches the text and hands it to parse, which runs a Reader over it once: document skips the
// prologue, then value and valueBody call each other down the nesting, moving one shared offset.
// The first error ends the parse and yields an empty value instead of a partial tree. The
// accessors convert between types or return the caller's default, and the point and rect helpers
// split geometry strings into floats.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}
const PlistValue::Dict& emptyDict() {
    static const PlistValue::Dict d;
    return d;
}
const PlistValue::Array& emptyArray() {
    static const PlistValue::Array a;
    return a;
}
}  // namespace

std::string PlistValue::asString(const std::string& def) const {
    switch (type_) {
    case Type::String: return str_;
    case Type::Integer: return std::to_string(int_);
    case Type::Real: {
        char buf[64];
        // Seventeen significant digits let a double survive the trip to text and back, so 0.1 is
        // written as 0.10000000000000001.
        snprintf(buf, sizeof buf, "%.17g", real_);
        return buf;
    }
    case Type::Bool: return int_ ? "true" : "false";
    default: return def;
    }
}

int64_t PlistValue::clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    // As a double this literal rounds up to 2^63, one past INT64_MAX, so >= catches the values
    // whose cast would be undefined.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}

int64_t PlistValue::asInt(int64_t def) const {
    switch (type_) {
    case Type::Integer: case Type::Bool: return int_;
    case Type::Real: return clampToInt64(real_);
    case Type::String: {
        char* end = nullptr;
        double d = std::strtod(str_.c_str(), &end);
        // end at the start means no number was read. Text after a number is ignored and the
        // fraction is cut: "12.7px" gives 12, "px" gives def.
        return end == str_.c_str() || !std::isfinite(d) ? def : clampToInt64(d);
    }
    default: return def;
    }
}

double PlistValue::asDouble(double def) const {
    switch (type_) {
    case Type::Integer: case Type::Bool: return static_cast<double>(int_);
    case Type::Real: return real_;
    case Type::String: {
        char* end = nullptr;
        double d = std::strtod(str_.c_str(), &end);
        return end == str_.c_str() || !std::isfinite(d) ? def : d;
    }
    default: return def;
    }
}

bool PlistValue::asBool(bool def) const {
    switch (type_) {
    case Type::Bool: case Type::Integer: return int_ != 0;
    case Type::Real: return real_ != 0;
    case Type::String:
        // Exact spellings only: "True" or "yes" ends at def.
        if (str_ == "true" || str_ == "YES" || str_ == "1") return true;
        if (str_ == "false" || str_ == "NO" || str_ == "0") return false;
        return def;
    default: return def;
    }
}

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type_ != Type::Dict || !dict_) return nullptr;
    auto it = dict_->find(key);
    return it == dict_->end() ? nullptr : &it->second;
}

// Returns the shared null value for an absent key or a non-dict, so lookups can be chained without
// a check at each step.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? *v : nullValue();
}

const PlistValue::Dict& PlistValue::dict() const { return dict_ ? *dict_ : emptyDict(); }
// Write access makes the value a dict whatever its type was; the const overload changes nothing
// and falls back to a shared empty dict.
PlistValue::Dict& PlistValue::dict() {
    if (!dict_) dict_ = std::make_shared<Dict>();
    type_ = Type::Dict;
    return *dict_;
}
const PlistValue& PlistValue::operator[](size_t i) const {
    if (type_ != Type::Array || !array_ || i >= array_->size()) return nullValue();
    return (*array_)[i];
}
const PlistValue::Array& PlistValue::array() const { return array_ ? *array_ : emptyArray(); }
PlistValue::Array& PlistValue::array() {
    if (!array_) array_ = std::make_shared<Array>();
    type_ = Type::Array;
    return *array_;
}
size_t PlistValue::size() const {
    if (type_ == Type::Dict) return dict().size();
    if (type_ == Type::Array) return array().size();
    return 0;
}

namespace {

class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    bool document(PlistValue& out) {
        for (;;) {
            skipSpace();
            if (at("<?")) { if (!skipPast("?>")) return fail("bad declaration"); continue; }
            // Tested before the doctype case, whose opening a comment also matches: that case
            // skips to the first '>', which may lie inside the comment.
            if (at("<!--")) { if (!skipPast("-->")) return fail("bad comment"); continue; }
            if (at("<!")) { if (!skipPast(">")) return fail("bad doctype"); continue; }
            break;
        }
        std::string name;
        bool selfClosing = false;
        if (!openTag(name, selfClosing)) return fail("no root element");
        if (name == "plist") {
            if (selfClosing) return fail("empty plist");
            skipMisc();
            if (!value(out, 0)) return false;
            skipMisc();
            return closeTag("plist");
        }
        // A document without the plist wrapper is accepted too. Its root tag has been read
        // already, hence valueBody and not value.
        return valueBody(name, selfClosing, out, 0);
    }

    std::string error;

private:
    // Keeps the first message, set closest to the cause, and returns false so that a caller can
    // fail in one statement.
    bool fail(const char* why) {
        if (error.empty()) error = std::string(why) + " at offset " + std::to_string(p_);
        return false;
    }
    bool at(const char* lit) const { return s_.compare(p_, std::strlen(lit), lit) == 0; }
    bool skipPast(const char* lit) {
        size_t e = s_.find(lit, p_);
        if (e == std::string::npos) return false;
        p_ = e + std::strlen(lit);
        return true;
    }
    void skipSpace() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
            ++p_;
    }
    void skipMisc() {
        for (;;) {
            skipSpace();
            // An unclosed comment uses up the rest of the input, so the next tag check fails
            // instead of looping here.
            if (at("<!--")) { if (!skipPast("-->")) { p_ = s_.size(); return; } continue; }
            return;
        }
    }
    // Reads one start tag and drops its attributes: plist version="1.0" gives the name "plist".
    // Failure sets no message, as the caller knows what it expected.
    bool openTag(std::string& name, bool& selfClosing) {
        skipMisc();
        if (p_ >= s_.size() || s_[p_] != '<' || at("</")) return false;
        size_t e = s_.find('>', p_);
        if (e == std::string::npos) return false;
        std::string inner = s_.substr(p_ + 1, e - p_ - 1);
        p_ = e + 1;
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing) inner.pop_back();
        size_t sp = inner.find_first_of(" \t\r\n");
        name = inner.substr(0, sp);
        return !name.empty();
    }
    bool closeTag(const std::string& name) {
        skipMisc();
        std::string want = "</" + name;
        if (!at(want.c_str())) return fail(("expected </" + name + ">").c_str());
        p_ += want.size();
        skipSpace();
        // The match above covers only the start of the name; this check refuses a longer one, such
        // as dictx where dict is wanted.
        if (p_ >= s_.size() || s_[p_] != '>') return fail("bad closing tag");
        ++p_;
        return true;
    }
    bool text(std::string& out, const std::string& name) {
        std::string want = "</" + name;
        // The end is looked for before entities are decoded, so an escaped '<' in the text cannot
        // pass for a tag.
        size_t e = s_.find(want, p_);
        if (e == std::string::npos) return fail("unterminated text");
        out = unescape(s_.substr(p_, e - p_));
        p_ = e;
        return closeTag(name);
    }
    // Decodes in a single pass, so &amp;lt; becomes &lt; and not '<'. An ampersand with no
    // semicolon after it, or an unknown entity, is kept as written.
    static std::string unescape(const std::string& in) {
        std::string out;
        out.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '&') { out += in[i]; continue; }
            size_t semi = in.find(';', i);
            if (semi == std::string::npos) { out += in[i]; continue; }
            std::string ent = in.substr(i + 1, semi - i - 1);
            if (ent == "amp") out += '&';
            else if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (!ent.empty() && ent[0] == '#') {
                // Both &#65; and &#x41; give 'A'. Missing digits read as 0 and huge numbers
                // saturate; appendUtf8 turns either into the replacement character.
                unsigned long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')
                                       ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                       : std::strtoul(ent.c_str() + 1, nullptr, 10);
                appendUtf8(out, cp);
            } else {
                out += in.substr(i, semi - i + 1);
            }
            i = semi;
        }
        return out;
    }
    static void appendUtf8(std::string& o, unsigned long cp) {
        // Surrogates, NUL and code points past Unicode are not characters: the replacement one.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        // The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3
        // A9.
        if (cp < 0x80) o += static_cast<char>(cp);
        else if (cp < 0x800) { o += static_cast<char>(0xC0 | cp >> 6); o += static_cast<char>(0x80 | (cp & 63)); }
        else if (cp < 0x10000) { o += static_cast<char>(0xE0 | cp >> 12); o += static_cast<char>(0x80 | (cp >> 6 & 63)); o += static_cast<char>(0x80 | (cp & 63)); }
        else { o += static_cast<char>(0xF0 | cp >> 18); o += static_cast<char>(0x80 | (cp >> 12 & 63)); o += static_cast<char>(0x80 | (cp >> 6 & 63)); o += static_cast<char>(0x80 | (cp & 63)); }
    }

    bool value(PlistValue& out, int depth) {
        std::string name;
        bool selfClosing = false;
        if (!openTag(name, selfClosing)) return fail("expected a value");
        return valueBody(name, selfClosing, out, depth);
    }

    bool valueBody(const std::string& name, bool selfClosing, PlistValue& out, int depth) {
        // The root is depth 0 and each child adds one, so a value 201 levels down fails. Without a
        // bound, deep nesting could exhaust the stack through the recursion.
        if (depth > 200) return fail("nested too deeply");
        if (name == "true" || name == "false") {
            out = PlistValue::makeBool(name == "true");
            return selfClosing || closeTag(name);
        }
        if (name == "dict") {
            out = PlistValue::makeDict();
            if (selfClosing) return true;
            auto& d = out.dict();
            for (;;) {
                skipMisc();
                if (at("</")) return closeTag("dict");
                std::string kname;
                bool ksc = false;
                // The end of the input fails here as well, so a dict that is never closed cannot
                // keep the loop running.
                if (!openTag(kname, ksc) || kname != "key") return fail("expected <key>");
                std::string key;
                if (!ksc && !text(key, "key")) return false;
                PlistValue v;
                if (!value(v, depth + 1)) return false;
                // A repeated key keeps its last value. A self-closing key is stored under the
                // empty string.
                d[key] = std::move(v);
            }
        }
        if (name == "array") {
            out = PlistValue::makeArray();
            if (selfClosing) return true;
            auto& a = out.array();
            for (;;) {
                skipMisc();
                // Any closing tag ends the list; closeTag then insists that it is the array's own.
                if (at("</")) return closeTag("array");
                PlistValue v;
                if (!value(v, depth + 1)) return false;
                a.push_back(std::move(v));
            }
        }
        std::string body;
        if (!selfClosing && !text(body, name)) return false;
        // Dates and data stay as the text in the file; data is not decoded from base64.
        if (name == "string" || name == "date" || name == "data") {
            out = PlistValue::makeString(body);
        } else if (name == "integer") {
            char* end = nullptr;
            // Overflow saturates at the 64-bit limits. A body without leading digits, or a
            // self-closing element, leaves end at the start and fails the parse.
            long long v = std::strtoll(body.c_str(), &end, 10);
            if (end == body.c_str()) return fail("bad integer");
            out = PlistValue::makeInteger(v);
        } else if (name == "real") {
            char* end = nullptr;
            double v = std::strtod(body.c_str(), &end);
            // strtod accepts "inf" and "nan" and turns 1e999 into infinity, so a finite result is
            // asked for separately.
            if (end == body.c_str() || !std::isfinite(v)) return fail("bad real");
            out = PlistValue::makeReal(v);
        } else {
            return fail(("unknown element <" + name + ">").c_str());
        }
        return true;
    }

    // Held by reference: the string given to the constructor must outlive the Reader.
    const std::string& s_;
    // Must not pass s_.size(), because at() hands it to compare, which throws beyond the end.
    size_t p_ = 0;
};

}  // namespace

PlistValue Plist::parse(const std::string& xml, std::string* err) {
    Reader r(xml);
    PlistValue v;
    if (!r.document(v)) {
        // Written only on failure, so a caller should not read err as a sign of success unless it
        // was empty before.
        if (err) *err = r.error;
        return {};
    }
    return v;
}

PlistValue Plist::readFile(const std::string& name) {
    std::string data = FileUtils::getInstance()->getStringFromFile(name);
    // Empty text gives an empty value, and so does a parse error, whose message is dropped here.
    if (data.empty()) return {};
    return parse(data);
}

namespace {
// Atlas geometry is in pixels: NaN, infinities and absurd sizes are malformed, not drawn.
bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; }
}  // namespace

bool parsePlistPoint(const std::string& s, float& x, float& y) {
    float a, b;
    // A space in the format matches any run of blanks or none, so "{3,4}" and "{ 3, 4 }" both give
    // 3 and 4. The outputs are written only on success, so a caller's defaults survive.
    if (std::sscanf(s.c_str(), " { %f , %f }", &a, &b) != 2 || !sane(a) || !sane(b)) return false;
    x = a;
    y = b;
    return true;
}

bool parsePlistRect(const std::string& s, float& x, float& y, float& w, float& h) {
    float a, b, c, d;
    if (std::sscanf(s.c_str(), " { { %f , %f } , { %f , %f } }", &a, &b, &c, &d) != 4) return false;
    // The origin may be negative but the size may not: "{{-2,3},{40,50}}" gives x -2 and w 40,
    // while "{{2,3},{-40,50}}" is refused.
    if (!sane(a) || !sane(b) || !sane(c) || !sane(d) || c < 0 || d < 0) return false;
    x = a;
    y = b;
    w = c;
    h = d;
    return true;
}

}  // namespace eng
