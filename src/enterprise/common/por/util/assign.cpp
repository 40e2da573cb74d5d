#include "enterprise/common/por/util/assign.h"

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/memory/in_memory_unit_factory.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/binary_value_operation.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/utils.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/assign"};

[[noreturn]] void ThrowKindMismatch() {
  throw ModuleError(Errors::AssignKindMismatch, AssignKindMismatchKey, Source.Tag("Apply", 178));
}

// What a pass does with the pairs that the walk reaches. Each also has an Apply for two stored values of one kind.
class AssignStrategy {
public:
  virtual ~AssignStrategy() = default;

  virtual void PrepareArray(Modification::ArrayValue& target) const = 0;
  virtual void AssignElement(Modification::ArrayValue& target, const View::Unit& element) const = 0;
  virtual void AssignProperty(Modification::Property& target, const View::Property& source) const = 0;
};

template <typename Strategy>
void WalkPair(Modification::Unit& targetUnit, const View::Unit& sourceUnit, const Strategy& strategy) {
  const auto apply = [&]<typename Target, typename Value>(Target& target, const Value& source) {
    if constexpr (KindOfValue<Target> != KindOfValue<Value>) {
      ThrowKindMismatch();
    } else if constexpr (KindOfValue<Value> == Kind::Array) {
      strategy.PrepareArray(target);
      ForEachElement(source, [&](const View::Unit& element) { strategy.AssignElement(target, element); });
    } else if constexpr (KindOfValue<Value> == Kind::Composite) {
      ForEachProperty(source, [&](const View::Property& from) {
        const auto assign = [&](Modification::Property& to) { strategy.AssignProperty(to, from); };
        if (!WithProperty(target, from.name(), assign))
          throw ModuleError(Errors::MissingTargetProperty, MissingTargetPropertyKey, Source.Tag("Process", 94));
      });
    } else if constexpr (KindOfValue<Value> != Kind::Nil) {
      strategy.Apply(target, source);
    }
  };
  BinaryValueOperation::Apply<Modification::Layer>(targetUnit, sourceUnit, apply);
}

void EnsureTraitsCanBeAssigned(Modification::Unit& target, const View::Unit& source) {
  if (!AreTraitsIncluded(source, target))
    throw ModuleError(Errors::MissingTargetTrait, MissingTargetTraitKey, Source.Tag("EnsureUnitsCanBeAssigned", 152));
}

class CheckAssignStrategy final : public AssignStrategy {
public:
  template <typename Target, typename Value>
  void Apply(Target&, const Value&) const {}

  void PrepareArray(Modification::ArrayValue&) const override {}
  void AssignElement(Modification::ArrayValue&, const View::Unit&) const override {}

  void AssignProperty(Modification::Property& target, const View::Property& source) const override {
    EnsureUnitsCanBeAssigned(target.unit(), source.unit());
  }
};

// Runs only after the check has passed for the whole tree, which also bounds its depth.
class PerformAssignStrategy final : public AssignStrategy {
public:
  explicit PerformAssignStrategy(Construction::UnitFactory& factory) : factory_(factory) {}

  template <typename Target, typename Value>
  void Apply(Target& target, const Value& source) const {
    target.Set(source.Get());
  }

  void PrepareArray(Modification::ArrayValue& target) const override { target.Clear(); }

  void AssignElement(Modification::ArrayValue& target, const View::Unit& element) const override {
    target.AppendCopy(CopyUnit(element, factory_));
  }

  // A target from outside need not answer as it did when the whole tree was checked, so each pair's traits are
  // checked again right before it is assigned; its kind and its properties are checked as the walk reaches them.
  // Checking the whole subtree again here would cost the tree's size at every level.
  void AssignProperty(Modification::Property& target, const View::Property& source) const override {
    EnsureTraitsCanBeAssigned(target.unit(), source.unit());
    WalkPair(target.unit(), source.unit(), *this);
  }

private:
  Construction::UnitFactory& factory_;
};

} // namespace

void EnsureUnitsCanBeAssigned(Modification::Unit& target, const View::Unit& source) {
  const NestingGuard nesting;
  EnsureTraitsCanBeAssigned(target, source);
  WalkPair(target, source, CheckAssignStrategy{});
}

void AssignUnit(Modification::Unit& target, const View::Unit& source, Construction::UnitFactory& factory) {
  EnsureUnitsCanBeAssigned(target, source);

  // Clearing an array of the target may destroy the source or a part of it, and the interfaces cannot tell
  // whether it will. So a tree is read from a snapshot.
  Construction::InMemoryUnitFactory snapshotFactory;
  const auto snapshot = IsArray(source) || IsComposite(source) ? CopyUnit(source, snapshotFactory) : nullptr;
  WalkPair(target, snapshot ? *snapshot : source, PerformAssignStrategy{factory});
}

} // namespace Por::Util
