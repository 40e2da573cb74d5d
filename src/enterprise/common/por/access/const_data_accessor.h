#pragma once

#include <memory>
#include <utility>

#include "enterprise/common/por/view.h"

namespace Por {

// A read-only cursor that steps down by keys, through composites and maps alike. A step that finds nothing does not
// throw: it gives an accessor without a unit, which remembers the first key that was missing.
class ConstDataAccessor {
public:
  // The unit may be null, and stays the caller's.
  explicit ConstDataAccessor(const View::Unit* unit) : unit_(unit) {}

  // Keeps the tree alive, and offers its print to the message for a missing key.
  explicit ConstDataAccessor(std::shared_ptr<const View::Unit> root)
      : keepAlive_(std::move(root)), unit_(keepAlive_.get()) {}

  ConstDataAccessor Get(const Name& key) const;

  bool IsValid() const { return unit_ != nullptr; }

  // Both throw Errors::InvalidAccessor when there is no unit.
  void EnsureUnitIsValid() const;
  const View::Unit& GetUnit() const;

private:
  std::shared_ptr<const View::Unit> keepAlive_;
  const View::Unit* unit_;
  Name missingKey_;
};

} // namespace Por
