#pragma once

#include "core/common/non_copyable.h"
#include "enterprise/common/por/view.h"

namespace Por::Util {

// Is shown the items of two containers: in pairs, and alone where the other side has no partner.
// True stops the walk.
template <typename Item>
class PairWalker : Common::NonCopyable {
public:
  virtual ~PairWalker() = default;

  virtual bool ProcessPair(const Item& left, const Item& right) = 0;
  virtual bool ProcessLeftOverflow(const Item& left) = 0;
  virtual bool ProcessRightOverflow(const Item& right) = 0;
};

using ArrayElementsWalker = PairWalker<View::Unit>;
using CompositePropertyWalker = PairWalker<View::Property>;
using UnitTraitsWalker = PairWalker<View::Trait>;

// Pairs by index, then shows the rest of the longer array.
void WalkArrayElements(const View::ArrayValue& left, const View::ArrayValue& right, ArrayElementsWalker& walker);

// Pairs by name. Every left property comes first, then the right ones that are left over.
void WalkCompositeProperties(const View::CompositeValue& left, const View::CompositeValue& right,
                             CompositePropertyWalker& walker);

// Pairs by name and equal unit, in the same order. Several left traits may pair with one right trait.
void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker);

} // namespace Por::Util
