#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/common/error_codes.h"
#include "core/common/error_record.h"
#include "core/common/message_key.h"
#include "core/common/source_file.h"

namespace Common {

// Where Error::WriteTo puts its bytes.
class ByteWriter {
public:
  // False stops the writing.
  virtual bool Write(const void* data, size_t size) = 0;

protected:
  ~ByteWriter() = default;
};

// The one error value of the system: empty for success, otherwise a shared chain of records, the error first
// and then its causes. Copies are cheap and may go to other threads; one object is not itself guarded.
//
// Shared with the host by layout. The host defines DummyVirtualMethod and with it the class identity, so an
// error thrown on one side is caught by type on the other. A record points into the binary that raised it:
// the host drops the module's errors before it unloads the module.
class Error {
public:
  constexpr Error() noexcept = default;

  // Code 0 gives success. When the record cannot be allocated, the result is the fallback error.
  Error(uint32_t code, LineTag tag) noexcept;
  Error(uint32_t code, const char* message, LineTag tag) noexcept;
  Error(uint32_t code, const char16_t* message, LineTag tag) noexcept;
  Error(uint32_t code, const std::u16string& message, LineTag tag) noexcept : Error(code, message.c_str(), tag) {}
  Error(uint32_t code, MessageKey message, LineTag tag);

  // Shares an existing chain. Null gives success.
  explicit Error(ErrorRecord* record) noexcept : head_(ErrorRecord::AddRef(record)) {}

  Error(const Error& other) noexcept : Error(other.head_) {}
  Error(Error&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}

  Error& operator=(const Error& other) noexcept { // NOLINT(bugprone-unhandled-self-assignment)
    AssignRecord(other.head_);
    return *this;
  }

  Error& operator=(Error&& other) noexcept {
    ErrorRecord::Release(std::exchange(head_, std::exchange(other.head_, nullptr)));
    return *this;
  }

  ~Error() {
    if (head_)
      ErrorRecord::Release(head_);
  }

  virtual void DummyVirtualMethod();

  static Error MakeFallbackError() noexcept { return Error(ErrorRecord::GetFallbackRecord()); }

  bool Failed() const noexcept { return Code() != 0; }
  uint32_t Code() const noexcept { return head_ ? head_->code : 0; }
  LineTag Tag() const noexcept { return head_ ? head_->tag : LineTag{}; }
  Error Cause() const noexcept { return Error(head_ ? head_->cause : nullptr); }
  const ErrorRecord* Head() const noexcept { return head_; }
  std::u16string Message() const;

  // Whether the error or any of its causes has this code.
  bool Contains(uint32_t code) const noexcept;

  // The head's named parameters: 0 or null when it has none of that name and type.
  uint64_t NumberParam(const char* name) const { return head_ ? head_->kind->GetNumberParam(head_, name) : 0; }
  const char* StringParam(const char* name) const { return head_ ? head_->kind->GetStringParam(head_, name) : nullptr; }
  const char16_t* WideStringParam(const char* name) const {
    return head_ ? head_->kind->GetWideStringParam(head_, name) : nullptr;
  }

  // Replaces the head's causes; an empty error becomes the cause itself. Other holders of the chain see no
  // change. When memory runs out, the error stays as it was.
  Error& SetCause(ErrorRecord* cause) noexcept;
  Error& SetCause(const Error& cause) noexcept { return SetCause(cause.head_); }

  // SetCause with a new record for this errno value.
  Error& AddPosixError(int errnum) noexcept;

  // The self-contained byte form of the whole chain; see docs/formats.md.
  static std::unique_ptr<uint8_t[]> Serialize(const Error& error, uint32_t& length);
  static bool WriteTo(ByteWriter& writer, const ErrorRecord* head);

  // Accepts any bytes and gives the longest valid prefix of the chain, possibly success.
  static Error Deserialize(const uint8_t* data, uint32_t length);

private:
  // Takes the new reference first, so the record may be part of the chain that is being replaced.
  void AssignRecord(ErrorRecord* record) noexcept {
    ErrorRecord::Release(std::exchange(head_, ErrorRecord::AddRef(record)));
  }

  ErrorRecord* head_ = nullptr;
};

static_assert(sizeof(Error) == 2 * sizeof(void*));

extern const Error SuccessError;

inline void ThrowIfFailed(const Error& result) {
  if (result.Failed())
    throw result;
}

} // namespace Common
