/*
 * Copies a unit tree by recursion: a visitor builds the new value for the source's kind, then
 * copies of the traits are attached to it. Elements, property units and trait units all go back
 * through CopyUnit, so its nesting guard counts every level, whichever way the tree deepens.
 */
#include "enterprise/common/por/util/copy.h"

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/visit.h"

namespace Por::Util {
namespace {

struct UnitValueCopier {
  void Visit(const View::NilValue&) { result = factory.CreateNil(); }

  // Takes the kinds that have no overload of their own; the type that Get returns selects what the
  // factory makes.
  template <typename Value>
  void Visit(const Value& source) {
    result = factory.Create(source.Get());
  }

  void Visit(const View::ArrayValue& source) {
    result = factory.CreateArray();
    // Each child is copied by a copier of its own, so this result, and the target within it, stays
    // in place meanwhile.
    Construction::ArrayValue& target = GetArrayValue(*result);
    ForEachElement(source, [&](const View::Unit& element) { target.Append(CopyUnit(element, factory)); });
  }

  void Visit(const View::CompositeValue& source) {
    result = factory.CreateComposite();
    Construction::CompositeValue& target = GetCompositeValue(*result);
    ForEachProperty(source, [&](const View::Property& property) {
      target.Set(factory.CreateProperty(property.name(), CopyUnit(property.unit(), factory)));
    });
  }

  Construction::UnitFactory& factory;
  Construction::UnitPtr result;
};

} // namespace

Construction::UnitPtr CopyUnit(const View::Unit& source, Construction::UnitFactory& factory) {
  const NestingGuard nesting;
  UnitValueCopier copier{factory, nullptr};
  ApplyPolicy<View::Layer>(source, copier);
  // Has to follow the visit, which fills in the result that is dereferenced here.
  CopyTraits(source, *copier.result, factory);
  // A member is not moved implicitly on return, so the move is spelled out.
  return std::move(copier.result);
}

void CopyTraits(const View::Unit& source, Construction::Unit& target, Construction::UnitFactory& factory) {
  ForEachTrait(source, [&](const View::Trait& trait) {
    AddTrait(target, trait.name(), CopyUnit(trait.unit(), factory), factory);
  });
}

} // namespace Por::Util
