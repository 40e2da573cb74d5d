#pragma once

// Bases of depth-first searches and changes. They descend through elements and properties, not into traits, and
// refuse to go deeper than MaxNesting. Process, given the root, starts one.

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"

namespace Por {
namespace Detail {

template <typename Explorer, typename Array>
void ExploreElements(Explorer& explorer, Array& array) {
  const NestingGuard nesting;
  unsigned index = 0;
  ForEachElement(array, [&](auto& element) { return explorer.VisitElement(index++, element); });
}

// A change overrides Process or VisitElement. True ends the enumeration of an array, never that of a composite.
template <typename Layer, typename Unit, typename Property>
class ChangingExplorer : public ItemProcessor<Unit>, public NullVisitor<Layer>, public ItemProcessor<Property> {
public:
  using NullVisitor<Layer>::Visit;

  bool Process(Unit& unit) override {
    unit.Accept(*this);
    return false;
  }

  bool Process(Property& property) override {
    Process(property.unit());
    return false;
  }

  void Visit(typename Layer::template Value<Kind::Array>& array) override { ExploreElements(*this, array); }

  void Visit(typename Layer::template Value<Kind::Composite>& composite) override {
    const NestingGuard nesting;
    composite.ForEach(static_cast<ItemProcessor<Property>&>(*this));
  }

  virtual bool VisitElement(unsigned /*index*/, Unit& element) { return Process(element); }
};

} // namespace Detail

namespace View {

// A search overrides Examine. Its first true ends the whole search and is the result of Process.
class BaseUnitExplorer : public ItemProcessor<const Unit>, public NullVisitor, public ItemProcessor<const Property> {
public:
  using NullVisitor::Visit;

  bool Process(const Unit& unit) override;
  bool Process(const Property& property) override { return Process(property.unit()); }

  // Sees each unit before those below it.
  virtual bool Examine(const Unit&) { return false; }

  void Visit(const ArrayValue& array) override;
  void Visit(const CompositeValue& composite) override;

  virtual bool VisitElement(unsigned /*index*/, const Unit& element) { return Process(element); }

private:
  bool stopped_ = false;
};

} // namespace View

namespace Modification {

using BaseUnitExplorer = Por::Detail::ChangingExplorer<Layer, Unit, Property>;

} // namespace Modification

namespace Construction {

using BaseUnitExplorer = Por::Detail::ChangingExplorer<Layer, Unit, Property>;

} // namespace Construction
} // namespace Por
