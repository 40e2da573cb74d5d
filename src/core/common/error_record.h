#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/source_file.h"

namespace Common {

// What the "$module" parameter of every error raised here answers.
inline constexpr char ModuleId[] = "zentoria_glxa64_42582";

struct ErrorRecord;

// The operations of one kind of record. Shared with the host by layout: the order is fixed.
struct ErrorRecordKind {
  // Frees the block and leaves the causes alone.
  void (*Destroy)(ErrorRecord* record);
  // A copy with count 1 and no cause, or null when memory runs out.
  ErrorRecord* (*Clone)(const ErrorRecord* record);
  void (*GetMessage)(const ErrorRecord* record, std::u16string& message);
  // The three lookups answer 0 or null for a name that the record lacks or holds with another type.
  uint64_t (*GetNumberParam)(const ErrorRecord* record, const char* name);
  const char* (*GetStringParam)(const ErrorRecord* record, const char* name);
  const char16_t* (*GetWideStringParam)(const ErrorRecord* record, const char* name);
  // Comma-separated, in order.
  const char* (*GetParamNames)(const ErrorRecord* record);
};

// One link of an error chain: the fixed start of a single block, shared with the host by layout.
// Behind it follow the message field, the parameter fields and the inline texts, as the kind defines them.
// Immutable once built, but for the cause link of a record that has a single holder.
struct ErrorRecord {
  std::atomic<uint64_t> count;
  uint32_t code;
  ErrorRecord* cause; // Owns one reference.
  const ErrorRecordKind* kind;
  LineTag tag;
  uint32_t size; // Of the whole block. A POSIX record keeps its errno value here instead.

  // Both accept null. Release goes on along the chain for as long as it drops the last reference.
  static ErrorRecord* AddRef(ErrorRecord* record) noexcept;
  static void Release(ErrorRecord* record) noexcept;

  // Stands in for a record that could not be allocated. Static, never freed.
  static ErrorRecord* GetFallbackRecord() noexcept;

  // A block of `size` bytes with the fixed fields filled and count 0, or null when memory runs out.
  static ErrorRecord* Allocate(const ErrorRecordKind& kind, uint32_t code, const LineTag& tag, size_t size) noexcept;

  // The operations that kinds have in common.
  static void DestroyBlock(ErrorRecord* record);
  static ErrorRecord* CloneBlock(const ErrorRecord* record);
  static void GetWideMessage(const ErrorRecord* record, std::u16string& message);
  static uint64_t GetNumberParamDefault(const ErrorRecord* record, const char* name);
  static const char* GetModuleParam(const ErrorRecord* record, const char* name);
  static const char16_t* GetWideStringParamDefault(const ErrorRecord* record, const char* name);

  std::byte* Bytes() noexcept { return reinterpret_cast<std::byte*>(this); }
  const std::byte* Bytes() const noexcept { return reinterpret_cast<const std::byte*>(this); }

  // The 64-bit fields behind the fixed start. Field 0 is the message.
  static constexpr size_t FieldOffset(size_t index) { return sizeof(ErrorRecord) + index * sizeof(uint64_t); }
  uint64_t Field(size_t index) const noexcept;

  // A field read as a text: 0 is none, a value below `size` an offset into this block, any other an address.
  const void* TextField(size_t index) const noexcept;
};

static_assert(offsetof(ErrorRecord, code) == 8 && offsetof(ErrorRecord, cause) == 16);
static_assert(offsetof(ErrorRecord, kind) == 24 && offsetof(ErrorRecord, tag) == 32);
static_assert(offsetof(LineTag, file) == 8 && offsetof(LineTag, function) == 16 && offsetof(LineTag, line) == 24);
static_assert(offsetof(ErrorRecord, size) == 64 && sizeof(ErrorRecord) == 72);

extern const ErrorRecordKind NoMessageKind;
extern const ErrorRecordKind NarrowMessageKind;
extern const ErrorRecordKind WideMessageKind;
extern const ErrorRecordKind PosixErrorKind;

} // namespace Common
