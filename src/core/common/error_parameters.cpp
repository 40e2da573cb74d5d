#include "core/common/error_parameters.h"

#include <algorithm>
#include <cstring>

#include "core/common/bytes.h"
#include "core/common/localized_text.h"

namespace Common {
namespace Detail {
namespace {

bool Holds(const LocalizedTextTable* table, const void* text) noexcept {
  return table && reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(table) < table->size;
}

// Lays the fields of a record out, keeping the texts of `table` by address. Without a block it only measures.
class RecordLayout {
public:
  RecordLayout(std::byte* block, const LocalizedTextTable* table, std::initializer_list<ErrorField> fields) noexcept
      : block_(block), table_(table), size_(ErrorRecord::FieldOffset(fields.size())) {
    size_t index = 0;
    for (const ErrorField& field : fields) {
      const uint64_t stored = Place(field);
      if (block_)
        StoreUnaligned(block_ + ErrorRecord::FieldOffset(index++), stored);
    }
  }

  size_t Size() const noexcept { return size_; }

private:
  uint64_t Place(const ErrorField& field) noexcept {
    if (const auto* text = std::get_if<const char*>(&field))
      return PlaceText(*text);
    if (const auto* text = std::get_if<const char16_t*>(&field))
      return PlaceText(*text);
    return *std::get_if<uint64_t>(&field);
  }

  template <typename Char>
  uint64_t PlaceText(const Char* text) noexcept {
    if (!text || Holds(table_, text))
      return reinterpret_cast<uintptr_t>(text);
    const size_t offset = size_ + size_ % alignof(Char);
    const size_t bytes = (std::char_traits<Char>::length(text) + 1) * sizeof(Char);
    if (block_)
      std::memcpy(block_ + offset, text, bytes);
    size_ = offset + bytes;
    return offset;
  }

  std::byte* block_;
  const LocalizedTextTable* table_;
  size_t size_;
};

} // namespace

Error BuildError(const ErrorRecordKind& kind, uint32_t code, const LineTag& tag,
                 std::initializer_list<ErrorField> fields) noexcept {
  if (code == 0)
    return {};
  // Read once: were the language to change between the passes, a text would be copied that was given no room.
  const LocalizedTextTable* table = CurrentLocalizedTextTable();
  ErrorRecord* record = ErrorRecord::Allocate(kind, code, tag, RecordLayout(nullptr, table, fields).Size());
  if (!record)
    return Error::MakeFallbackError();
  const RecordLayout filled(record->Bytes(), table, fields);
  return Error(record);
}

std::string_view TakeParamName(std::string_view& names) noexcept {
  const std::string_view name = names.substr(0, names.find(','));
  names.remove_prefix(std::min(name.size() + 1, names.size()));
  return name;
}

std::optional<size_t> FindParamName(std::string_view names, std::string_view name) noexcept {
  for (size_t position = 0; !names.empty(); ++position) {
    if (TakeParamName(names) == name)
      return position;
  }
  return std::nullopt;
}

std::optional<size_t> ParameterKindBase::FindField(const ErrorRecord* record, const char* name, ParamType type) {
  const auto& kind = static_cast<const ParameterKindBase&>(*record->kind);
  const std::optional<size_t> position = FindParamName(kind.names_, name);
  if (!position || *position >= kind.count_ || kind.types_[*position] != type)
    return std::nullopt;
  return *position + 1;
}

uint64_t ParameterKindBase::Number(const ErrorRecord* record, const char* name) {
  const auto field = FindField(record, name, ParamType::Number);
  return field ? record->Field(*field) : 0;
}

const char* ParameterKindBase::String(const ErrorRecord* record, const char* name) {
  const auto field = FindField(record, name, ParamType::String);
  return field ? static_cast<const char*>(record->TextField(*field)) : ErrorRecord::GetModuleParam(record, name);
}

const char16_t* ParameterKindBase::WideString(const ErrorRecord* record, const char* name) {
  const auto field = FindField(record, name, ParamType::WideString);
  return field ? static_cast<const char16_t*>(record->TextField(*field)) : nullptr;
}

const char* ParameterKindBase::Names(const ErrorRecord* record) {
  return static_cast<const ParameterKindBase&>(*record->kind).names_;
}

} // namespace Detail

Error MakeTraceLevelError(uint32_t code, const char16_t* message, LineTag tag) noexcept {
  return TraceLevelKind.Make(code, message, tag, 1);
}

Error MakeTraceLevelError(uint32_t code, const std::u16string& message, LineTag tag) noexcept {
  return MakeTraceLevelError(code, message.c_str(), tag);
}

Error MakeTraceLevelError(uint32_t code, MessageKey message, LineTag tag) {
  return MakeTraceLevelError(code, GetLocalizedText(message), tag);
}

} // namespace Common
