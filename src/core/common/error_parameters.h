#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/common/error.h"

namespace Common {
namespace Detail {

// The message or one parameter of a record under construction.
using ErrorField = std::variant<uint64_t, const char*, const char16_t*>;

// Builds the record in one allocation. Texts are copied unless they lie in the localized text table.
Error BuildError(const ErrorRecordKind& kind, uint32_t code, const LineTag& tag,
                 std::initializer_list<ErrorField> fields) noexcept;

// Takes the first name off a comma-separated list.
std::string_view TakeParamName(std::string_view& names) noexcept;

// The position of `name` in a comma-separated list.
std::optional<size_t> FindParamName(std::string_view names, std::string_view name) noexcept;

// The tags under which parameters are typed, here and in the byte form.
enum class ParamType : char { Number = 'N', String = 'A', WideString = 'W' };

template <typename Value>
inline constexpr ParamType ParamTypeOf = std::is_same_v<Value, const char*>       ? ParamType::String
                                         : std::is_same_v<Value, const char16_t*> ? ParamType::WideString
                                                                                  : ParamType::Number;

class ParameterKindBase : public ErrorRecordKind {
protected:
  constexpr ParameterKindBase(const char* names, const ParamType* types, size_t count)
      : ErrorRecordKind{ErrorRecord::DestroyBlock,
                        ErrorRecord::CloneBlock,
                        ErrorRecord::GetWideMessage,
                        Number,
                        String,
                        WideString,
                        Names},
        names_(names), types_(types), count_(count) {}

private:
  static std::optional<size_t> FindField(const ErrorRecord* record, const char* name, ParamType type);
  static uint64_t Number(const ErrorRecord* record, const char* name);
  static const char* String(const ErrorRecord* record, const char* name);
  static const char16_t* WideString(const ErrorRecord* record, const char* name);
  static const char* Names(const ErrorRecord* record);

  const char* names_;
  const ParamType* types_;
  size_t count_;
};

} // namespace Detail

// A kind of error record with named parameters, each a uint64_t, a const char* or a const char16_t*.
// Records point at their kind, so it must have static lifetime:
//
//   constexpr Common::ParameterKind<const char*> PathKind{"path,$module"};
//   return PathKind.Make(code, message, tag, path);
template <typename... Values>
class ParameterKind : public Detail::ParameterKindBase {
public:
  // One name per value, then "$module".
  constexpr explicit ParameterKind(const char* names) : ParameterKindBase(names, Types, sizeof...(Values)) {}

  Error Make(uint32_t code, const char16_t* message, LineTag tag, Values... values) const noexcept {
    return Detail::BuildError(*this, code, tag, {message, values...});
  }

private:
  static constexpr Detail::ParamType Types[] = {Detail::ParamTypeOf<Values>...};
};

inline constexpr ParameterKind<uint64_t> TraceLevelKind{"TraceLevel,$module"};

// An error of TraceLevelKind with "TraceLevel" 1.
Error MakeTraceLevelError(uint32_t code, const char16_t* message, LineTag tag) noexcept;
Error MakeTraceLevelError(uint32_t code, const std::u16string& message, LineTag tag) noexcept;
Error MakeTraceLevelError(uint32_t code, MessageKey message, LineTag tag);

} // namespace Common
