#pragma once

#include <memory>
#include <utility>

namespace Por {

// A position among the properties of a composite, which must outlive it. Copies share the position.
// Shared with the host by layout.
template <typename Property>
class PropertyIterator {
public:
  PropertyIterator(std::shared_ptr<void> state, Property& (*current)(void*), void (*next)(void*),
                   bool (*isValid)(void*))
      : state_(std::move(state)), current_(current), next_(next), isValid_(isValid) {}

  bool IsValid() const { return isValid_(state_.get()); }

  // Only while IsValid.
  Property& Current() const { return current_(state_.get()); }

  // At the end it stays there.
  void Next() { next_(state_.get()); }

private:
  std::shared_ptr<void> state_;
  Property& (*current_)(void*);
  void (*next_)(void*);
  bool (*isValid_)(void*);
};

} // namespace Por
