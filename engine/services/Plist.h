// Plist.h: XML property lists read into a small value tree (dict, array, string, number, bool).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue makeDict() { PlistValue v; v.type_ = Type::Dict; return v; }
    static PlistValue makeArray() { PlistValue v; v.type_ = Type::Array; return v; }
    static PlistValue makeString(std::string s) { PlistValue v; v.type_ = Type::String; v.str_ = std::move(s); return v; }
    static PlistValue makeInteger(int64_t i) { PlistValue v; v.type_ = Type::Integer; v.int_ = i; v.real_ = static_cast<double>(i); return v; }
    static PlistValue makeReal(double d) { PlistValue v; v.type_ = Type::Real; v.real_ = d; v.int_ = clampToInt64(d); return v; }
    // Saturating conversion (NaN gives 0): a file's 1e300 must not be undefined behaviour.
    static int64_t clampToInt64(double d);
    static PlistValue makeBool(bool b) { PlistValue v; v.type_ = Type::Bool; v.int_ = b; v.real_ = b; return v; }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isString() const { return type_ == Type::String; }
    bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    // Conversions are lenient: numbers read from strings, strings from numbers, bools from
    // "true"/"1"; a wrong type gives the default.
    std::string asString(const std::string& def = "") const;
    int64_t asInt(int64_t def = 0) const;
    double asDouble(double def = 0) const;
    // Beyond float's range is the default too.
    float asFloat(float def = 0) const {
        const double d = asDouble(def);
        return d <= 3.4e38 && d >= -3.4e38 ? static_cast<float>(d) : def;
    }
    bool asBool(bool def = false) const;

    // Dict access: a null value when missing or not a dict.
    const PlistValue& operator[](const std::string& key) const;
    const PlistValue* find(const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }
    const Dict& dict() const;
    Dict& dict();
    // Array access.
    const PlistValue& operator[](size_t i) const;
    const Array& array() const;
    Array& array();
    size_t size() const;

private:
    Type type_ = Type::Null;
    std::string str_;
    int64_t int_ = 0;
    double real_ = 0;
    std::shared_ptr<Dict> dict_;
    std::shared_ptr<Array> array_;
};

class Plist {
public:
    // Parses an XML property list; a null value on malformed input (and err says why).
    static PlistValue parse(const std::string& xml, std::string* err = nullptr);
    // Reads a file found through FileUtils; null when missing or malformed.
    static PlistValue readFile(const std::string& name);
};

// Parses the "{x,y}" and "{{x,y},{w,h}}" strings of atlas files; false when malformed.
bool parsePlistPoint(const std::string& s, float& x, float& y);
bool parsePlistRect(const std::string& s, float& x, float& y, float& w, float& h);

}  // namespace eng
