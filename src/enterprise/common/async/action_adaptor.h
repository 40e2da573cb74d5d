#pragma once

#include <utility>

#include "enterprise/common/async/action.h"

namespace Async {

// The data of an adaptor whose call needs nothing kept alive.
struct EmptyData {};

namespace Detail {

// An action that keeps some data alive for as long as it exists.
template <typename Data>
class BaseActionAdaptor : public Action {
protected:
  explicit BaseActionAdaptor(Data data) : data_(std::move(data)) {}

private:
  [[no_unique_address]] Data data_;
};

// Makes an action of a callable that takes the handler and returns the job.
template <typename Call, typename Data = EmptyData>
class ActionAdaptor final : public BaseActionAdaptor<Data> {
public:
  explicit ActionAdaptor(Call call, Data data = {})
      : BaseActionAdaptor<Data>(std::move(data)), call_(std::move(call)) {}

  JobPtr Perform(ActionHandler& handler) override { return call_(handler); }

private:
  Call call_;
};

} // namespace Detail
} // namespace Async
