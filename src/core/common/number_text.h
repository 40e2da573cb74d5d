#pragma once

#include <cstdint>

namespace Common {

// Reads an unsigned number between optional blanks. Base 10 also takes the hexadecimal forms "0x1F" and "1Fh".
// On refusal `output` holds whatever was accumulated. `text` must not be null.
bool ParseNumber(uint64_t& output, const char16_t* text, uint8_t base);

enum HexFlags : unsigned {
  HexTerminated = 0x04, // A NUL follows.
  HexUpperMarks = 0x10, // 'X' and 'H' in place of 'x' and 'h'.
  HexPrefix = 0x20,     // "0x" in front.
  HexSuffix = 0x40,     // '0' in front and 'h' behind.
};

// Write four and eight upper-case digits. With every flag set they need four more characters.
void FormatHex16(char* buffer, uint16_t value, unsigned flags);
void FormatHex32(char* buffer, uint32_t value, unsigned flags);

} // namespace Common
