#include "enterprise/common/por/util/assign.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/memory/in_memory_unit_factory.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/array_helpers.h"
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

// What the perform pass reads in place of the source: clearing an array of the target may destroy the source or a
// part of it, and the interfaces cannot tell whether it will. It is an in-memory copy whose arrays stay empty; their
// elements are copied through the caller's factory before the target changes, and those copies are what the
// target's arrays are given, so that they hold what such a copy holds (a host's element may repeat a trait, which an
// in-memory copy would keep once).
class Snapshot {
public:
  Snapshot(const View::Unit& source, Construction::UnitFactory& factory) : factory_(factory), root_(Take(source)) {}

  const View::Unit& Root() const { return *root_; }

  const std::vector<Construction::UnitPtr>& ElementsOf(const View::ArrayValue& array) const {
    return elements_.at(&array);
  }

private:
  Construction::UnitPtr Take(const View::Unit& source) {
    Construction::UnitPtr unit;
    Visit(source, [&]<typename Value>(const Value& value) {
      if constexpr (KindOfValue<Value> == Kind::Array) {
        const NestingGuard nesting;
        unit = memory_.CreateArray();
        std::vector<Construction::UnitPtr>& elements = elements_[&GetArrayValue(std::as_const(*unit))];
        ForEachElement(value, [&](const View::Unit& element) { elements.push_back(CopyUnit(element, factory_)); });
      } else if constexpr (KindOfValue<Value> == Kind::Composite) {
        const NestingGuard nesting;
        unit = memory_.CreateComposite();
        Construction::CompositeValue& composite = GetCompositeValue(*unit);
        ForEachProperty(value, [&](const View::Property& property) {
          composite.Set(memory_.CreateProperty(property.name(), Take(property.unit())));
        });
      }
    });
    if (!unit)
      return CopyUnit(source, memory_);
    CopyTraits(source, *unit, memory_);
    return unit;
  }

  Construction::UnitFactory& factory_;
  Construction::InMemoryUnitFactory memory_;
  std::unordered_map<const View::ArrayValue*, std::vector<Construction::UnitPtr>> elements_;
  Construction::UnitPtr root_;
};

// What a pass does with the pairs that the walk reaches. Each also has an Apply for two stored values of one kind.
class AssignStrategy {
public:
  virtual ~AssignStrategy() = default;

  virtual void AssignArray(Modification::ArrayValue& target, const View::ArrayValue& source) const = 0;
  virtual void AssignProperty(Modification::Property& target, const View::Property& source) const = 0;
};

template <typename Strategy>
void WalkPair(Modification::Unit& targetUnit, const View::Unit& sourceUnit, const Strategy& strategy) {
  const auto apply = [&]<typename Target, typename Value>(Target& target, const Value& source) {
    if constexpr (KindOfValue<Target> != KindOfValue<Value>) {
      ThrowKindMismatch();
    } else if constexpr (KindOfValue<Value> == Kind::Array) {
      strategy.AssignArray(target, source);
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

// Elements may be of any kind: they are not examined.
class CheckAssignStrategy final : public AssignStrategy {
public:
  template <typename Target, typename Value>
  void Apply(Target&, const Value&) const {}

  void AssignArray(Modification::ArrayValue&, const View::ArrayValue&) const override {}

  void AssignProperty(Modification::Property& target, const View::Property& source) const override {
    EnsureUnitsCanBeAssigned(target.unit(), source.unit());
  }
};

// Runs only after the check has passed for the whole tree, which also bounds its depth. It reads the snapshot of a
// source that is an array or a composite; a source of another kind needs none.
class PerformAssignStrategy final : public AssignStrategy {
public:
  explicit PerformAssignStrategy(const Snapshot* snapshot) : snapshot_(snapshot) {}

  template <typename Target, typename Value>
  void Apply(Target& target, const Value& source) const {
    target.Set(source.Get());
  }

  void AssignArray(Modification::ArrayValue& target, const View::ArrayValue& source) const override {
    target.Clear();
    for (const Construction::UnitPtr& element : snapshot_->ElementsOf(source))
      target.AppendCopy(element);
  }

  // A target from outside need not answer as it did when the whole tree was checked, so each pair's traits are
  // checked again right before it is assigned; its kind and its properties are checked as the walk reaches them.
  // Checking the whole subtree again here would cost the tree's size at every level.
  void AssignProperty(Modification::Property& target, const View::Property& source) const override {
    EnsureTraitsCanBeAssigned(target.unit(), source.unit());
    WalkPair(target.unit(), source.unit(), *this);
  }

private:
  const Snapshot* snapshot_;
};

} // namespace

void EnsureUnitsCanBeAssigned(Modification::Unit& target, const View::Unit& source) {
  const NestingGuard nesting;
  EnsureTraitsCanBeAssigned(target, source);
  WalkPair(target, source, CheckAssignStrategy{});
}

void AssignUnit(Modification::Unit& target, const View::Unit& source, Construction::UnitFactory& factory) {
  EnsureUnitsCanBeAssigned(target, source);
  if (!IsArray(source) && !IsComposite(source))
    return WalkPair(target, source, PerformAssignStrategy{nullptr});
  const Snapshot snapshot(source, factory);
  WalkPair(target, snapshot.Root(), PerformAssignStrategy{&snapshot});
}

} // namespace Por::Util
