/*
 * Wraps an ICU converter for the names of an archive's entries. The constructor opens it and sets
 * how unmappable text is encoded, and throws if either fails, so the other methods can rely on an
 * open handle. Encoding grows its buffer until the result fits, while decoding makes one attempt.
 */
#include "core/file/zip/codepage_converter.h"

#include <unicode/ucnv.h>

#include "core/common/localized_text.h"
#include "core/common/text_encoding.h"
#include "core/include/file/error.h"

namespace FileZ::LowLevel {
namespace {

namespace Errors = FileSystem::Errors;

constexpr Common::SourceFile Source{"zip_lowlevel"};

UConverter* OpenConverter(const char* codePage, UErrorCode& status) {
  if (codePage)
    return ucnv_open(codePage, &status);
  // Until the host reports a language there is no such text, and ICU chooses.
  const char16_t* localized = Common::GetLocalizedText(ZipDefaultCodePageKey);
  return ucnv_open(localized ? Common::ToUtf8(localized).c_str() : nullptr, &status);
}

int32_t LengthOf(const auto& text) { return static_cast<int32_t>(text.size()); }

} // namespace

CodepageConverter::CodepageConverter(const char* codePage) : handle_(nullptr, ucnv_close) {
  UErrorCode status = U_ZERO_ERROR;
  handle_.reset(OpenConverter(codePage, status));
  if (!handle_ || U_FAILURE(status))
    throw Common::Error(Errors::NotFound, ZipUnknownCodePageKey, Source.Tag("CodepageConverter", 190));

  // ICU would otherwise put a substitution character for what the code page lacks, and names that
  // differ only there would come out equal.
  ucnv_setFromUCallBack(handle_.get(), UCNV_FROM_U_CALLBACK_ESCAPE, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status))
    throw FileSystem::MakeError(Errors::ConverterFailed, Source.Tag("CodepageConverter", 195));
}

bool CodepageConverter::IsUtf8() const { return handle_ && ucnv_getType(handle_.get()) == UCNV_UTF8; }

Common::Error CodepageConverter::EncodeString(std::string& out, const std::u16string& in) {
  // An escape takes six bytes, so four per unit can be too few: one unmappable unit starts with 5
  // bytes, overflows and fits after doubling to 10.
  for (std::string buffer(4 * in.size() + 1, '\0');; buffer.resize(2 * buffer.size())) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUChars(handle_.get(), buffer.data(), LengthOf(buffer), in.data(), LengthOf(in), &status);
    if (U_SUCCESS(status)) {
      out.assign(buffer.c_str());
      return {};
    }
    if (status != U_BUFFER_OVERFLOW_ERROR)
      return {Errors::CreateFailed, ZipNameNotConvertedKey, Source.Tag("EncodeString", 227)};
  }
}

Common::Error CodepageConverter::DecodeString(const std::string& in, std::u16string& out) {
  // One unit per byte is enough for UTF-8, where four bytes give two units; an overflow here is an
  // error like any other.
  std::u16string buffer(in.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUChars(handle_.get(), buffer.data(), LengthOf(buffer), in.data(), LengthOf(in), &status);
  if (U_FAILURE(status))
    return {Errors::CreateFailed, ZipNameNotConvertedKey, Source.Tag("DecodeString", 250)};
  out.assign(buffer.c_str());
  return {};
}

} // namespace FileZ::LowLevel
