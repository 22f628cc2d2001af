// JniStrings.cpp: the UTF-8 / UTF-16 conversions of the JNI boundary.
#include "platform/jni/JniStrings.h"

namespace jni_strings {

namespace {
// Converts text both ways by decoding one code point at a time and handing it to put16 or put8,
// which encode it. The decoding loops do all the checking, so the two writers expect a code point
// that is in range and not a surrogate. Bad input never stops a conversion: this replacement
// character goes in and decoding carries on.
constexpr char32_t kReplacement = 0xFFFD;

// U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00.
void put16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// Each trailing byte carries six bits. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void put8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& s) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        // The lead byte gives the length; 0 marks a stray continuation byte or a lead byte of no
        // valid form.
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) {
            put16(out, kReplacement);
            // Just one byte is skipped, so a valid character right after the damage is still
            // found. A text ending in E2 82 gives two replacements.
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not characters.
        static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, so it is refused as overlong.
        if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            put16(out, kReplacement);
            ++i;
            continue;
        }
        put16(out, c);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* t, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = t[i];
        // The bound is tested before t[i + 1] is read, so a high surrogate at the end counts as
        // unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            // The low half is used up here; the loop's own step passes the high half.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        put8(out, c);
    }
    return out;
}

}  // namespace jni_strings
