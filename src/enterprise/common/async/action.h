#pragma once

// Work that may finish later. These interfaces are shared with the host: the order of the operations is fixed.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Async {

struct Description {
  // A null text counts as empty.
  Description(const char16_t* description, LineTag origin) : tag(origin), text(description ? description : u"") {}
  Description(std::u16string description, LineTag origin) : tag(origin), text(std::move(description)) {}

  LineTag tag;
  std::u16string text;
};

class DescriptiveEntity : Common::NonCopyable {
public:
  virtual ~DescriptiveEntity() = default;

  virtual Description Describe() const = 0;
};

// One performance of an action.
class Job : public DescriptiveEntity {
public:
  virtual uint64_t GetId() const = 0;

  // Asks the job to stop; any thread. A job that honours it completes with an error that contains
  // Errors::Cancelled, possibly before Cancel returns.
  virtual void Cancel() = 0;
};

using JobPtr = std::shared_ptr<Job>;

// Told the outcome of an action.
class ActionHandler : Common::NonCopyable {
public:
  virtual ~ActionHandler() = default;

  // Called once per Perform, on any thread, possibly before Perform has returned.
  virtual void Completed(const Common::Error& result) = 0;
};

class Action : Common::NonCopyable {
public:
  virtual ~Action() = default;

  // The handler must live until it is completed. The job may be empty.
  virtual JobPtr Perform(ActionHandler& handler) = 0;
};

// How an action that is done at once ends its Perform. The handler gets a copy: it may destroy the original.
inline JobPtr CompleteHandler(const Common::Error& result, ActionHandler& handler) {
  handler.Completed(Common::Error(result));
  return {};
}

inline JobPtr CompleteHandlerWithSuccess(ActionHandler& handler) {
  return CompleteHandler(Common::SuccessError, handler);
}

} // namespace Async
