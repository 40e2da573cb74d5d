#pragma once

#include <utility>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

// The root of every file, directory, iterator and file space. The order of the operations is fixed, here and
// in the interfaces derived from it.
//
// No exception crosses these interfaces. An operation that fails leaves its error in the object, and until the
// caller takes it, later operations do nothing and answer zero or null. So a run of calls needs one check, at
// its end. An implementation that departs from this rule says so. One thread uses an object at a time.
class file_object : Common::NonCopyable {
public:
  virtual ~file_object() = default;

  // Carries a request that the interfaces do not name: a record that begins with an IoctlRequest and is read and
  // written in place. By default no request is supported.
  virtual void IOCTL(void* request);

  bool Failed() const noexcept { return lastError_.Failed(); }
  const Common::Error& LastError() const noexcept { return lastError_; }

  // Hands the error over, or success, and makes the object usable again.
  Common::Error TakeLastError() noexcept { return std::exchange(lastError_, {}); }

  // Stores `error` unless an earlier one is held. Const, because an operation that only asks may fail too.
  void StoreError(Common::Error error) const noexcept {
    if (!Failed())
      lastError_ = std::move(error);
  }

  // Stores `error`, which may be success, over whatever is held.
  void ReplaceError(Common::Error error) const noexcept { lastError_ = std::move(error); }

private:
  mutable Common::Error lastError_;
};
