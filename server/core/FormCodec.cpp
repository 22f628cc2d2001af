// FormCodec.cpp: percent-encoding of form values.
#include "server/core/FormCodec.h"

namespace srv {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            char v = static_cast<char>(hi * 16 + lo);
            if (v == '\0') return std::nullopt;
            out += v;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string percentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::map<std::string, std::string>> parseForm(const std::string& body) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            auto name = percentDecode(pair.substr(0, eq));
            auto value = percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1));
            if (!name || !value || name->empty()) return std::nullopt;
            if (!out.emplace(*name, *value).second) return std::nullopt;
        }
        start = end + 1;
    }
    return out;
}

}  // namespace srv
