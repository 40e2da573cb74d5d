/*
 * Ties a fixed name to a unit that it owns and that is never null, which lets both unit methods
 * dereference without a check.
 */
#pragma once

#include <utility>

#include "enterprise/common/por/construction.h"
#include "enterprise/common/por/memory/null_check.h"
#include "enterprise/common/por/memory/small_objects.h"

namespace Por {

class PropertyHolder final : public Construction::Property, public Detail::SmallObject<PropertyHolder> {
public:
  PropertyHolder(const Name& name, Construction::UnitPtr&& unit) : name_(name), unit_(std::move(unit)) {
    constexpr Common::SourceFile Source{"enterprise/common/por/property_holder"};
    // Checks the member, because the parameter is already empty after the move.
    CheckNotNull(unit_, Source.Tag("PropertyHolder", 36));
  }

  const Name& name() const override { return name_; }
  const View::Unit& unit() const override { return *unit_; }
  Construction::Unit& unit() override { return *unit_; }

private:
  const Name name_;
  // Only the pointer is const; the unit itself can still be changed.
  const Construction::UnitPtr unit_;
};

} // namespace Por
