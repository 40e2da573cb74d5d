#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Common {

// As a count: convert up to the terminating NUL. A NUL ends the conversion before any other count, too.
inline constexpr size_t UpToNul = static_cast<size_t>(-1);

// Replaces `output`. Lone surrogates are encoded like any other unit, so the result is always true.
bool Utf16ToUtf8(std::string& output, const char16_t* source, size_t count);

// Replaces `output` and tells whether the input was well-formed. What cannot be decoded becomes U+FFFD.
bool Utf8ToUtf16(std::u16string& output, const char* source, size_t count);

// Null gives the empty text.
std::string ToUtf8(const char16_t* text);
std::u16string FromUtf8(const char* text);

inline std::string ToUtf8(const std::u16string& text) { return ToUtf8(text.c_str()); }
inline std::u16string FromUtf8(const std::string& text) { return FromUtf8(text.c_str()); }

// Each byte as one unit, without decoding, and a NUL. `text` must not be null.
std::unique_ptr<char16_t[]> WidenCString(const char* text);

} // namespace Common
