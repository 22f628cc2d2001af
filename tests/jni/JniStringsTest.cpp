// JniStringsTest.cpp: the UTF-8 / UTF-16 conversions at the JNI boundary, with the sequences
// modified UTF-8 would mangle and the malformed ones outside data may hold.
#include <gtest/gtest.h>

#include "platform/jni/JniStrings.h"

using jni_strings::utf16ToUtf8;
using jni_strings::utf8ToUtf16;

TEST(JniStrings, RoundTripsEveryPlane) {
    for (std::string s : {std::string(""), std::string("plain"), std::string("quote \" \\"), std::string("Ünïcödé"),
                          std::string("中文"), std::string("😀🎉 𝄞"), std::string("a\0b", 3)}) {
        const std::u16string u = utf8ToUtf16(s);
        EXPECT_EQ(utf16ToUtf8(u.data(), u.size()), s);
    }
    // A character past U+FFFF is one surrogate pair, as Java holds it.
    EXPECT_EQ(utf8ToUtf16("😀"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(JniStrings, MalformedInputBecomesReplacementCharacters) {
    const struct { const char* what; std::string in; std::u16string out; } cases[] = {
        {"lone continuation", "\x80", u"\uFFFD"},
        {"truncated", "\xE2\x82", u"\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bad byte then text", "\xFFok", u"\uFFFDok"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.what;
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
    EXPECT_EQ(utf16ToUtf8(lone, 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}
