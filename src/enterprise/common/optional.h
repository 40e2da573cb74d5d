#pragma once

#include <cstdint>
#include <utility>

#include "core/common/error.h"

namespace Common {
namespace Errors {

inline constexpr uint32_t EmptyOptional = 0xAC0001;

} // namespace Errors

// A value or none. Shared with the host by layout. An empty holder keeps a default value.
template <typename T>
class Optional {
public:
  Optional() = default;
  Optional(T value) : isNull_(false), value_(std::move(value)) {}

  bool IsNull() const noexcept { return isNull_; }

  // Throws Errors::EmptyOptional when there is no value.
  const T& Get() const {
    constexpr SourceFile Source{"include/enterprise/common/optional", 0xA88E114E29A6EC64};
    if (isNull_)
      throw Error(Errors::EmptyOptional, EmptyOptionalKey, Source.Tag("Get", 71));
    return value_;
  }

  bool operator==(const Optional&) const = default;

private:
  bool isNull_ = true;
  T value_{};
};

} // namespace Common
