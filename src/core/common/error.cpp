#include "core/common/error.h"

#include "core/common/error_parameters.h"
#include "core/common/localized_text.h"

namespace Common {
namespace {

constexpr SourceFile Source{"core/common/error"};

} // namespace

constinit const Error SuccessError;

Error::Error(uint32_t code, LineTag tag) noexcept : Error(Detail::BuildError(NoMessageKind, code, tag, {})) {}

Error::Error(uint32_t code, const char* message, LineTag tag) noexcept
    : Error(Detail::BuildError(NarrowMessageKind, code, tag, {message})) {}

Error::Error(uint32_t code, const char16_t* message, LineTag tag) noexcept
    : Error(Detail::BuildError(WideMessageKind, code, tag, {message})) {}

Error::Error(uint32_t code, MessageKey message, LineTag tag) : Error(code, GetLocalizedText(message), tag) {}

std::u16string Error::Message() const {
  std::u16string message;
  if (head_)
    head_->kind->GetMessage(head_, message);
  return message;
}

bool Error::Contains(uint32_t code) const noexcept {
  for (const ErrorRecord* record = head_; record; record = record->cause) {
    if (record->code == code)
      return true;
  }
  return false;
}

Error& Error::SetCause(ErrorRecord* cause) noexcept {
  // Taken first: when the cause is this very head, the head counts as shared and no cycle can form.
  ErrorRecord::AddRef(cause);
  if (!head_) {
    head_ = cause;
  } else if (head_->count == 1) {
    ErrorRecord::Release(std::exchange(head_->cause, cause));
  } else if (ErrorRecord* clone = head_->kind->Clone(head_)) {
    clone->cause = cause;
    ErrorRecord::Release(std::exchange(head_, clone));
  } else {
    ErrorRecord::Release(cause);
  }
  return *this;
}

Error& Error::AddPosixError(int errnum) noexcept {
  ErrorRecord* record =
      ErrorRecord::Allocate(PosixErrorKind, Errors::Posix, Source.Tag("AddPosixError", 100), sizeof(ErrorRecord));
  if (!record)
    return SetCause(ErrorRecord::GetFallbackRecord());
  record->size = static_cast<uint32_t>(errnum);
  return SetCause(record);
}

} // namespace Common
