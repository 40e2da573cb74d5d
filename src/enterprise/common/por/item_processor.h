#pragma once

#include <type_traits>
#include <utility>

#include "core/common/non_copyable.h"

namespace Por {

// Receives the items of an enumeration. Shared with the host: the order of the operations is fixed.
template <typename Item>
class ItemProcessor : Common::NonCopyable {
public:
  virtual ~ItemProcessor() = default;

  // The item is lent: it stays valid until the next call on the container that lent it begins (view.h says more).
  // True stops the enumeration.
  virtual bool Process(Item& item) = 0;
};

// A processor made of a function that returns true to stop, or nothing to see every item.
template <typename Item, typename Function>
class FunctionProcessor final : public ItemProcessor<Item> {
public:
  explicit FunctionProcessor(Function function) : function_(std::move(function)) {}

  bool Process(Item& item) override {
    if constexpr (std::is_void_v<std::invoke_result_t<Function&, Item&>>)
      function_(item);
    else
      stopped_ = function_(item);
    return stopped_;
  }

  // What the latest Process returned; false before the first.
  bool Stopped() const { return stopped_; }

private:
  Function function_;
  bool stopped_ = false;
};

template <typename Item, typename Function>
FunctionProcessor<Item, Function> MakeProcessor(Function function) {
  return FunctionProcessor<Item, Function>(std::move(function));
}

} // namespace Por
