#pragma once

#include <string>

// File names between UTF-16 and the platform's code page. Any thread.
//
// Bytes that the code page cannot decode travel as U+F880 to U+F8FF, one character for each, so every native name
// comes back from the round trip as it was. The result is empty for a name that cannot be converted.
std::string ToNativeName(const char16_t* name);
std::u16string FromNativeName(const char* bytes);
