#pragma once

#include <cstdint>

#include "enterprise/common/por/view.h"

namespace Por::Util {

class GetValueTypeIndexVisitor {
public:
  template <typename Value>
  void Visit(const Value&) {
    index_ = KindOfValue<Value>;
  }

  uint32_t Get() const { return index_; }

private:
  uint32_t index_ = Kind::None;
};

// One of the constants of Por::Kind.
uint32_t GetValueTypeIndex(const View::Unit& unit);

} // namespace Por::Util
