// JniStrings.h: UTF-8 <-> UTF-16 for the JNI boundary. Java's "modified UTF-8" (NewStringUTF,
// GetStringUTFChars) writes characters outside the BMP as two 3-byte surrogates and NUL as two
// bytes, so emoji would not cross intact; strings cross as UTF-16 instead.
#pragma once
#include <string>

namespace jni_strings {

// Invalid or truncated sequences become U+FFFD; characters above U+FFFF become surrogate pairs.
std::u16string utf8ToUtf16(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const char16_t* text, size_t length);

}  // namespace jni_strings
