#pragma once

#include <atomic>
#include <memory>

#include "core/common/non_copyable.h"

namespace Por::Util {

// One object, made on first use and destroyed with the holder. Lock-free: threads that race each run the creator,
// and all but one of their objects are destroyed, so the creator must have no other effect.
template <typename T>
class StaticInstance : Common::NonCopyable {
public:
  using Creator = void (*)(std::unique_ptr<T>& instance);

  constexpr explicit StaticInstance(Creator creator) : creator_(creator) {}
  virtual ~StaticInstance() { delete instance_.load(); }

  // When the creator throws or makes nothing, the next call tries again.
  T* Get() {
    T* published = instance_;
    if (!published) {
      std::unique_ptr<T> created;
      creator_(created);
      if (instance_.compare_exchange_strong(published, created.get()))
        published = created.release();
    }
    return published;
  }

private:
  const Creator creator_;
  std::atomic<T*> instance_{nullptr};
};

} // namespace Por::Util
