/*
 * Leads a walker through two containers until it returns true. Arrays take one pass over the
 * indices. Composites and traits take two: the first follows the left side and looks up each
 * partner on the right, and the second follows the right side and reports only what has no partner
 * on the left.
 */
#include "enterprise/common/por/util/paired_walks.h"

#include <algorithm>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/util/equal.h"

namespace Por::Util {
namespace {

// Calls the function with the unit's first trait that equals `trait`, and returns whether there is one.
template <typename Function>
bool WithEqualTrait(const View::Unit& unit, const View::Trait& trait, Function function) {
  // True ends the enumeration at the first equal trait and becomes the result. Whatever the
  // function returns is dropped, so a caller that needs an answer must carry it out itself.
  return ForEachTrait(unit, trait.name(), [&](const View::Trait& candidate) {
    if (!AreUnitsEqual(trait.unit(), candidate.unit()))
      return false;
    function(candidate);
    return true;
  });
}

} // namespace

void WalkArrayElements(const View::ArrayValue& left, const View::ArrayValue& right, ArrayElementsWalker& walker) {
  const uint64_t leftSize = left.Size();
  const uint64_t rightSize = right.Size();
  // With sizes 2 and 3, indices 0 and 1 give pairs and index 2 goes to ProcessRightOverflow.
  const auto step = [&](uint64_t index) {
    if (index >= leftSize)
      return WithElement(right, index, [&](const View::Unit& extra) { return walker.ProcessRightOverflow(extra); });
    return WithElement(left, index, [&](const View::Unit& element) {
      if (index >= rightSize)
        return walker.ProcessLeftOverflow(element);
      return WithElement(right, index, [&](const View::Unit& partner) { return walker.ProcessPair(element, partner); });
    });
  };
  for (uint64_t index = 0; index < std::max(leftSize, rightSize); ++index) {
    if (step(index))
      return;
  }
}

void WalkCompositeProperties(const View::CompositeValue& left, const View::CompositeValue& right,
                             CompositePropertyWalker& walker) {
  const bool stopped = ForEachProperty(left, [&](const View::Property& property) {
    bool stop = false;
    // The result of WithProperty chooses between pair and leftover, so the walker's own answer
    // travels in `stop`.
    const auto pair = [&](const View::Property& partner) { return stop = walker.ProcessPair(property, partner); };
    return WithProperty(right, property.name(), pair) ? stop : walker.ProcessLeftOverflow(property);
  });
  // Without this the walker would be called again after it had asked to stop.
  if (stopped)
    return;
  ForEachProperty(right, [&](const View::Property& property) {
    return !WithProperty(left, property.name(), [](const View::Property&) { return true; }) &&
           walker.ProcessRightOverflow(property);
  });
}

void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker) {
  const bool stopped = ForEachTrait(left, [&](const View::Trait& trait) {
    bool stop = false;
    const auto pair = [&](const View::Trait& partner) { stop = walker.ProcessPair(trait, partner); };
    return WithEqualTrait(right, trait, pair) ? stop : walker.ProcessLeftOverflow(trait);
  });
  if (stopped)
    return;
  // Looks for an equal trait, not for one still unpaired: two equal traits on the left and one on
  // the right give two pairs and no leftover.
  ForEachTrait(right, [&](const View::Trait& trait) {
    return !WithEqualTrait(left, trait, [](const View::Trait&) {}) && walker.ProcessRightOverflow(trait);
  });
}

} // namespace Por::Util
