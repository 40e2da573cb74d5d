#pragma once

#include "enterprise/common/async/action.h"

namespace Async {

// A job with a unique id, counted from 1, and a general description.
class BaseJob : public Job {
public:
  BaseJob();

  Description Describe() const override;
  uint64_t GetId() const override { return id_; }

private:
  const uint64_t id_;
};

} // namespace Async
