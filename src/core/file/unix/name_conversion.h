#pragma once

// File names between UTF-16 and the platform's code page. Any thread.
//
// U+F880 to U+F8FF are escapes for the raw bytes 0x80 to 0xFF. Whatever in a native name would not come back as
// it was travels in that form, so every item that can be listed can be opened again.

#include <string>

// Empty when the code page cannot spell the name.
std::string ToNativeName(const char16_t* name);

std::u16string FromNativeName(const char* bytes);
