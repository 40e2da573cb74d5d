#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"

namespace Por {

using Blob = std::vector<uint8_t>;

// Stand in the list for the kinds that store no single value.
struct NilTag {};
struct ArrayTag {};
struct CompositeTag {};

// The kinds of value. Shared with the host: a kind's position is its index, which fixes its slot in every
// visitor and factory and the order between values of different kinds.
using KindTypes = std::tuple<NilTag, bool, uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, uint64_t, int64_t,
                             double, Blob, Common::Guid, std::u16string, Common::Error, ArrayTag, CompositeTag>;

inline constexpr uint32_t KindCount = std::tuple_size_v<KindTypes>;

// Declares one member per kind, which no template can do for virtual operations.
// clang-format off
#define POR_FOR_EACH_KIND(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16)
// clang-format on
static_assert(KindCount == 17);

template <uint32_t Index>
using TypeOfKind = std::tuple_element_t<Index, KindTypes>;

namespace Detail {

template <typename T, typename... Types>
consteval uint32_t FindKind(std::type_identity<std::tuple<Types...>>) {
  uint32_t index = 0;
  (void)((std::is_same_v<T, Types> || (++index, false)) || ...);
  return index;
}

} // namespace Detail

// KindCount for a type that is not in the list.
template <typename T>
inline constexpr uint32_t KindOf = Detail::FindKind<T>(std::type_identity<KindTypes>{});

namespace Kind {

inline constexpr uint32_t Nil = KindOf<NilTag>;
inline constexpr uint32_t Boolean = KindOf<bool>;
inline constexpr uint32_t Byte = KindOf<uint8_t>;
inline constexpr uint32_t SByte = KindOf<int8_t>;
inline constexpr uint32_t Word = KindOf<uint16_t>;
inline constexpr uint32_t SWord = KindOf<int16_t>;
inline constexpr uint32_t DWord = KindOf<uint32_t>;
inline constexpr uint32_t SDWord = KindOf<int32_t>;
inline constexpr uint32_t QWord = KindOf<uint64_t>;
inline constexpr uint32_t SQWord = KindOf<int64_t>;
inline constexpr uint32_t Double = KindOf<double>;
inline constexpr uint32_t Blob = KindOf<Por::Blob>;
inline constexpr uint32_t Guid = KindOf<Common::Guid>;
inline constexpr uint32_t String = KindOf<std::u16string>;
inline constexpr uint32_t Error = KindOf<Common::Error>;
inline constexpr uint32_t Array = KindOf<ArrayTag>;
inline constexpr uint32_t Composite = KindOf<CompositeTag>;
inline constexpr uint32_t None = KindCount;

} // namespace Kind

// Scalars are passed by value, complex values by reference. Together they are the stored types.
template <typename T>
concept ScalarType = (KindOf<T> >= Kind::Boolean && KindOf<T> <= Kind::Double);
template <typename T>
concept ComplexType = (KindOf<T> >= Kind::Blob && KindOf<T> <= Kind::Error);
template <typename T>
concept StoredType = ScalarType<T> || ComplexType<T>;

template <typename T>
using Passed = std::conditional_t<ScalarType<T>, T, const T&>;

// The entry of the list behind a value interface of any layer. References and const are ignored, so a generic
// visitor may ask about `decltype(value)`.
template <typename Value>
using TypeOfValue = typename std::remove_cvref_t<Value>::Type;
template <typename Value>
inline constexpr uint32_t KindOfValue = KindOf<TypeOfValue<Value>>;

namespace Detail {

// Picks the one of five forms that serves T.
template <typename T, typename Nil, typename Scalar, typename Complex, typename Array, typename Composite>
using SelectForKind = std::tuple_element_t<(KindOf<T> >= Kind::Boolean) + (KindOf<T> >= Kind::Blob) +
                                               (KindOf<T> >= Kind::Array) + (KindOf<T> >= Kind::Composite),
                                           std::tuple<Nil, Scalar, Complex, Array, Composite>>;

} // namespace Detail
} // namespace Por
