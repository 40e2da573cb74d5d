#include "core/common/error_record.h"

#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "core/common/bytes.h"
#include "core/common/error_codes.h"
#include "core/common/text_encoding.h"

namespace Common {
namespace {

ErrorRecord* CloneBytes(const ErrorRecord& record, size_t blockSize) {
  // The count is skipped, not copied: other holders change it while we read.
  ErrorRecord* clone = ErrorRecord::Allocate(*record.kind, record.code, record.tag, blockSize);
  if (!clone)
    return nullptr;
  clone->count = 1;
  clone->size = record.size;
  std::memcpy(clone->Bytes() + sizeof record, record.Bytes() + sizeof record, blockSize - sizeof record);
  return clone;
}

const char* GetModuleParamName(const ErrorRecord*) { return "$module"; }

void GetNoMessage(const ErrorRecord*, std::u16string& message) { message.clear(); }

void GetNarrowMessage(const ErrorRecord* record, std::u16string& message) {
  const auto* text = static_cast<const char*>(record->TextField(0));
  message = text ? WidenCString(text).get() : u"";
}

ErrorRecord* ClonePosixRecord(const ErrorRecord* record) { return CloneBytes(*record, sizeof(ErrorRecord)); }

void GetPosixMessage(const ErrorRecord* record, std::u16string& message) {
  char buffer[128];
  const char* text = strerror_r(static_cast<int>(record->size), buffer, sizeof buffer);
  message = text ? WidenCString(text).get() : u"";
}

uint64_t GetPosixNumberParam(const ErrorRecord* record, const char* name) {
  return std::string_view(name) == "code" ? record->size : 0;
}

const char* GetPosixParamNames(const ErrorRecord*) { return "code,$module"; }

constexpr ErrorRecordKind MakePlainKind(void (*getMessage)(const ErrorRecord*, std::u16string&)) {
  return {ErrorRecord::DestroyBlock,
          ErrorRecord::CloneBlock,
          getMessage,
          ErrorRecord::GetNumberParamDefault,
          ErrorRecord::GetModuleParam,
          ErrorRecord::GetWideStringParamDefault,
          GetModuleParamName};
}

constinit ErrorRecord FallbackRecord{1, Errors::Fallback, nullptr, &NoMessageKind, LineTag{}, sizeof(ErrorRecord)};

} // namespace

constinit const ErrorRecordKind NoMessageKind = MakePlainKind(GetNoMessage);
constinit const ErrorRecordKind NarrowMessageKind = MakePlainKind(GetNarrowMessage);
constinit const ErrorRecordKind WideMessageKind = MakePlainKind(ErrorRecord::GetWideMessage);
constinit const ErrorRecordKind PosixErrorKind{ErrorRecord::DestroyBlock,
                                               ClonePosixRecord,
                                               GetPosixMessage,
                                               GetPosixNumberParam,
                                               ErrorRecord::GetModuleParam,
                                               ErrorRecord::GetWideStringParamDefault,
                                               GetPosixParamNames};

ErrorRecord* ErrorRecord::AddRef(ErrorRecord* record) noexcept {
  if (record)
    ++record->count;
  return record;
}

void ErrorRecord::Release(ErrorRecord* record) noexcept {
  while (record && --record->count == 0) {
    ErrorRecord* cause = record->cause;
    record->kind->Destroy(record);
    record = cause;
  }
}

ErrorRecord* ErrorRecord::GetFallbackRecord() noexcept { return &FallbackRecord; }

ErrorRecord* ErrorRecord::Allocate(const ErrorRecordKind& kind, uint32_t code, const LineTag& tag,
                                   size_t size) noexcept {
  if (size > std::numeric_limits<uint32_t>::max())
    return nullptr;
  auto* block = new (std::nothrow) std::byte[size];
  return block ? new (block) ErrorRecord{0, code, nullptr, &kind, tag, static_cast<uint32_t>(size)} : nullptr;
}

void ErrorRecord::DestroyBlock(ErrorRecord* record) { delete[] record->Bytes(); }

ErrorRecord* ErrorRecord::CloneBlock(const ErrorRecord* record) { return CloneBytes(*record, record->size); }

void ErrorRecord::GetWideMessage(const ErrorRecord* record, std::u16string& message) {
  const auto* text = static_cast<const char16_t*>(record->TextField(0));
  message = text ? text : u"";
}

uint64_t ErrorRecord::GetNumberParamDefault(const ErrorRecord*, const char*) { return 0; }

const char* ErrorRecord::GetModuleParam(const ErrorRecord*, const char* name) {
  return std::string_view(name) == "$module" ? ModuleId : nullptr;
}

const char16_t* ErrorRecord::GetWideStringParamDefault(const ErrorRecord*, const char*) { return nullptr; }

uint64_t ErrorRecord::Field(size_t index) const noexcept {
  return LoadUnaligned<uint64_t>(Bytes() + FieldOffset(index));
}

const void* ErrorRecord::TextField(size_t index) const noexcept {
  const uint64_t field = Field(index);
  return field != 0 && field < size ? Bytes() + field : std::bit_cast<const void*>(field);
}

} // namespace Common
