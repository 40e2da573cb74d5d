#pragma once

// Turns a tree into a flat sequence of calls. In all three interfaces the order of the operations is fixed.

#include "core/common/non_copyable.h"
#include "enterprise/common/por/builder/value_operations.h"
#include "enterprise/common/por/view.h"

namespace Por::Util {

class UnitWalker : Common::NonCopyable {
public:
  virtual ~UnitWalker() = default;

  // Enclose every unit but the root. The name of a property or trait comes before the Begin of its unit.
  virtual void Begin() = 0;
  virtual void End() = 0;

  virtual void Property(const Name& name) = 0;
  virtual void Trait(const Name& name) = 0;

  // One operation per kind, in the order of the kinds.
  virtual void Nil() = 0;
#define POR_DECLARE(kind) virtual void kind(ArgumentOfKind<Kind::kind> value) = 0;
  POR_FOR_EACH_VALUE_OPERATION(POR_DECLARE)
#undef POR_DECLARE
  virtual void Array() = 0;
  virtual void Composite() = 0;
};

// The unit that a walk has reached.
class TraitValueCrossroad : Common::NonCopyable {
public:
  virtual ~TraitValueCrossroad() = default;

  // Unless `deep`, an array or composite is announced without its contents.
  virtual void WalkValue(bool deep) = 0;
  virtual void WalkTraits() = 0;
};

// Decides for each unit what of it is walked, and in which order.
class TraitValueGuide : Common::NonCopyable {
public:
  virtual ~TraitValueGuide() = default;

  virtual void Guide(TraitValueCrossroad& crossroad) = 0;
};

class WalkValueFirstGuide : public TraitValueGuide {
public:
  void Guide(TraitValueCrossroad& crossroad) override;
};

// What the walker throws passes through. A tree deeper than MaxNesting is refused where the walk gets there.
void WalkUnit(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);

} // namespace Por::Util
