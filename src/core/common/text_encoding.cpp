#include "core/common/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Common {
namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;
constexpr char32_t FirstSupplementary = 0x10000;
constexpr char32_t EndOfUnicode = 0x110000;

constexpr bool IsHighSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xDC00; }

void AppendUtf8(std::string& output, char32_t value) {
  constexpr uint8_t LeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  const int continuations = value < 0x80 ? 0 : value < 0x800 ? 1 : value < FirstSupplementary ? 2 : 3;
  output += static_cast<char>(LeadMarks[continuations] | value >> (6 * continuations));
  for (int i = continuations - 1; i >= 0; --i)
    output += static_cast<char>(0x80 | (value >> (6 * i) & 0x3F));
}

// Decodes the multi-byte sequence at `bytes` and returns its length, or 0 when there is none.
// A NUL is no continuation byte, so nothing behind it is read.
size_t DecodeSequence(const uint8_t* bytes, size_t available, char32_t& value) {
  const uint8_t lead = bytes[0];
  const size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || length > available)
    return 0;
  value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80)
      return 0;
    value = value << 6 | (bytes[i] & 0x3F);
  }
  return length;
}

// Widens the ASCII bytes that begin `bytes` into `out` and returns how many there were, sixteen at a time: most
// text is ASCII. It may write units past them, up to `out + available`, which the caller's decoding then overwrites.
size_t WidenAscii(const uint8_t* bytes, size_t available, char16_t* out) {
  size_t done = 0;
#if defined(__SSE2__)
  for (; done + 16 <= available; done += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_unpacklo_epi8(chunk, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 8), _mm_unpackhi_epi8(chunk, _mm_setzero_si128()));
    if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk)); high != 0)
      return done + static_cast<size_t>(std::countr_zero(high));
  }
#endif
  for (; done < available && bytes[done] < 0x80; ++done)
    out[done] = bytes[done];
  return done;
}

constexpr bool IsSurrogate(char32_t unit) { return (unit & 0xF800) == 0xD800; }

// Hands `found` the position of each surrogate without its partner, while it returns true. False when it was stopped.
template <typename Found>
bool ForEachLoneSurrogate(std::u16string_view text, Found found) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
      ++i;
    else if (IsSurrogate(text[i]) && !found(i))
      return false;
  }
  return true;
}

} // namespace

bool IsWellFormedUtf16(std::u16string_view text) {
  return ForEachLoneSurrogate(text, [](size_t) { return false; });
}

void ReplaceLoneSurrogates(std::u16string& text) {
  ForEachLoneSurrogate(text, [&text](size_t position) {
    text[position] = ReplacementCharacter;
    return true;
  });
}

bool Utf16ToUtf8(std::string& output, const char16_t* source, size_t count) {
  output.clear();
  for (size_t i = 0; i < count && source[i] != 0; ++i) {
    char32_t value = source[i];
    if (IsHighSurrogate(value) && i + 1 < count && IsLowSurrogate(source[i + 1]))
      value = ((value & 0x3FF) << 10 | (source[++i] & 0x3FF)) + FirstSupplementary;
    AppendUtf8(output, value);
  }
  return true;
}

bool Utf8ToUtf16(std::u16string& output, const char* source, size_t count) {
  constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, FirstSupplementary};

  // No byte yields more than one unit, so the output is sized once and filled without further checks.
  const size_t size = count == 0 ? 0 : count == UpToNul ? std::strlen(source) : strnlen(source, count);
  output.resize(size);
  char16_t* out = output.data();
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  bool wellFormed = true;

  for (size_t i = 0; i < size;) {
    if (bytes[i] < 0x80) {
      // Each byte so far gave at most one unit, so the output has room for what is left.
      const size_t ascii = WidenAscii(bytes + i, size - i, out);
      i += ascii;
      out += ascii;
      continue;
    }
    char32_t value = 0;
    const size_t length = DecodeSequence(bytes + i, size - i, value);
    i += std::max<size_t>(length, 1);
    if (length == 0 || value >= EndOfUnicode) {
      *out++ = ReplacementCharacter;
      wellFormed = false;
    } else if (value < FirstSupplementary) {
      *out++ = static_cast<char16_t>(value);
      wellFormed = wellFormed && value >= SmallestOfLength[length];
    } else {
      *out++ = static_cast<char16_t>(((value >> 10) - 0x40) | 0xD800);
      *out++ = static_cast<char16_t>((value & 0x3FF) | 0xDC00);
    }
  }
  output.resize(static_cast<size_t>(out - output.data()));
  return wellFormed;
}

std::string ToUtf8(const char16_t* text) {
  std::string output;
  Utf16ToUtf8(output, text, text ? UpToNul : 0);
  return output;
}

std::u16string FromUtf8(const char* text) {
  std::u16string output;
  Utf8ToUtf16(output, text, text ? UpToNul : 0);
  return output;
}

std::unique_ptr<char16_t[]> WidenCString(const char* text) {
  const size_t size = std::strlen(text) + 1;
  auto wide = std::make_unique_for_overwrite<char16_t[]>(size);
  std::copy_n(reinterpret_cast<const uint8_t*>(text), size, wide.get());
  return wide;
}

} // namespace Common
