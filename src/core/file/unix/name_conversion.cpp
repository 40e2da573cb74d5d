#include "core/file/unix/name_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "core/common/unix/mutex.h"

namespace {

// A byte of 0x80 or more is escaped by putting it below these bits.
constexpr char16_t EscapeBase = 0xF800;

// The same while a name is being decoded. No decoder yields a lone low surrogate, so an undecodable byte can be
// told from a character that really lies in the escape range.
constexpr char16_t UndecodedBase = 0xDC00;

// ICU counts in 32 bits, and the system takes no path that comes near.
constexpr size_t MaxLength = 0x1000000;

constexpr bool IsAscii(char32_t c) { return c < 0x80; }
constexpr bool CarriesByte(char32_t c, char16_t base) { return (c & ~0x7F) == (base | 0x80u); }
constexpr bool IsEscape(char32_t c) { return CarriesByte(c, EscapeBase); }

constexpr char16_t Carry(char byte, char16_t base) {
  const auto value = static_cast<uint8_t>(byte);
  return IsAscii(value) ? value : base | value;
}

std::u16string Escape(std::string_view bytes) {
  std::u16string text;
  for (const char byte : bytes)
    text += Carry(byte, EscapeBase);
  return text;
}

void NameToUnicodeCallback(const void*, UConverterToUnicodeArgs* arguments, const char* bytes, int32_t length,
                           UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
    return;
  *status = U_ZERO_ERROR;
  for (int32_t i = 0; i < length; ++i) {
    const char16_t unit = Carry(bytes[i], UndecodedBase);
    ucnv_cbToUWriteUChars(arguments, &unit, 1, 0, status);
  }
}

// Lets the conversion fail; escapes never get here. ICU's own callbacks substitute or drop characters, which
// would name another file.
void NameFromUnicodeCallback(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                             UConverterCallbackReason, UErrorCode*) {}

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter CreateNameConverter() {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(nullptr, &status));
  ucnv_setFromUCallBack(converter.get(), NameFromUnicodeCallback, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(converter.get(), NameToUnicodeCallback, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// The platform's code page. Its converter is opened by the first name that needs it and closed at unload.
class CodePage {
public:
  std::optional<std::string> Encode(std::u16string_view text) {
    const Common::ScopedLock lock(mutex_);
    if (text.size() > MaxLength || !Open())
      return std::nullopt;
    const auto length = static_cast<int32_t>(text.size());
    std::string bytes(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter_.get())), '\0');
    return Convert(ucnv_fromUChars, text, std::move(bytes));
  }

  std::optional<std::u16string> Decode(std::string_view bytes) {
    const Common::ScopedLock lock(mutex_);
    if (bytes.size() > MaxLength || !Open())
      return std::nullopt;
    return Convert(ucnv_toUChars, bytes, std::u16string(2 * bytes.size(), u'\0'));
  }

private:
  bool Open() {
    if (!converter_)
      converter_ = CreateNameConverter();
    return converter_ != nullptr;
  }

  // `output` comes with room for the longest result.
  template <typename Function, typename Input, typename Output>
  std::optional<Output> Convert(Function convert, Input input, Output output) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = convert(converter_.get(), output.data(), static_cast<int32_t>(output.size()), input.data(),
                                   static_cast<int32_t>(input.size()), &status);
    if (U_FAILURE(status))
      return std::nullopt;
    output.resize(static_cast<size_t>(length));
    return output;
  }

  Common::Mutex mutex_;
  Converter converter_;
};

constinit CodePage NativeCodePage;

// Turns undecodable bytes into escapes, and also the bytes of each character that would be taken for an escape.
std::u16string EscapeDecoded(std::u16string_view decoded) {
  std::u16string name;
  for (size_t next = 0; next < decoded.size();) {
    const size_t start = next;
    char32_t c = 0;
    U16_NEXT(decoded, next, decoded.size(), c);
    const std::u16string_view units = decoded.substr(start, next - start);
    if (CarriesByte(c, UndecodedBase))
      name += Carry(static_cast<char>(c), EscapeBase);
    else if (IsEscape(c))
      name += Escape(NativeCodePage.Encode(units).value_or(""));
    else
      name += units;
  }
  return name;
}

} // namespace

std::string ToNativeName(const char16_t* name) {
  const std::u16string_view text(name);
  if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return IsAscii(unit) || IsEscape(unit); }))
    return {text.begin(), text.end()};

  std::string bytes;
  for (auto run = text.begin(); run != text.end();) {
    if (IsEscape(*run)) {
      bytes += static_cast<char>(*run++);
      continue;
    }
    const auto end = std::find_if(run, text.end(), IsEscape);
    const std::optional<std::string> encoded = NativeCodePage.Encode({run, end});
    if (!encoded)
      return {};
    bytes += *encoded;
    run = end;
  }
  return bytes;
}

std::u16string FromNativeName(const char* bytes) {
  if (const std::optional<std::u16string> decoded = NativeCodePage.Decode(bytes)) {
    // Some code pages have several spellings of one character, and encode only one of them.
    std::u16string name = EscapeDecoded(*decoded);
    if (ToNativeName(name.c_str()) == bytes)
      return name;
  }
  return Escape(bytes);
}
