#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Common {

// As a count: convert up to the terminating NUL. A NUL ends the conversion before any other count, too.
inline constexpr size_t UpToNul = static_cast<size_t>(-1);

// Replaces `output`. Lone surrogates are encoded like any other unit, so the result is always true.
bool Utf16ToUtf8(std::string& output, const char16_t* source, size_t count);

// Replaces `output` and tells whether the input was well-formed. What cannot be decoded becomes U+FFFD.
bool Utf8ToUtf16(std::u16string& output, const char* source, size_t count);

// Whether every surrogate has its partner, which any strict reader of UTF-16 or of its UTF-8 form asks for.
bool IsWellFormedUtf16(std::u16string_view text);

// Puts U+FFFD in place of each surrogate that has no partner, as readers show such a unit; nothing else changes.
// For text that leaves the module: the converters above keep lone surrogates, so that a text comes back as it went.
void ReplaceLoneSurrogates(std::u16string& text);

// Null gives the empty text.
std::string ToUtf8(const char16_t* text);
std::u16string FromUtf8(const char* text);

inline std::string ToUtf8(const std::u16string& text) { return ToUtf8(text.c_str()); }
inline std::u16string FromUtf8(const std::string& text) { return FromUtf8(text.c_str()); }

// Each byte as one unit, without decoding, and a NUL. `text` must not be null.
std::unique_ptr<char16_t[]> WidenCString(const char* text);

} // namespace Common
