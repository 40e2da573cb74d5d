#pragma once

#include "core/common/non_copyable.h"
#include "enterprise/common/por/kinds.h"

// The visitor shapes that the three layers have in common. A Layer names its value interface of each kind.
namespace Por::Detail {

// Shared with the host: one operation per kind, in the order of the kinds. The value stays valid as long as its unit.
template <typename Layer>
class Visitor : Common::NonCopyable {
public:
  virtual ~Visitor() = default;

#define POR_VISIT(kind) virtual void Visit(typename Layer::template Value<kind>& value) = 0;
  POR_FOR_EACH_KIND(POR_VISIT)
#undef POR_VISIT
};

// Forwards every value to the Visit of a policy, which is usually a template. The policy is not owned.
template <typename Layer, typename Policy>
class VisitorAdaptor : public Visitor<Layer> {
public:
  explicit VisitorAdaptor(Policy& policy) : policy_(policy) {}

#define POR_VISIT(kind)                                                                                                \
  void Visit(typename Layer::template Value<kind>& value) override { policy_.Visit(value); }
  POR_FOR_EACH_KIND(POR_VISIT)
#undef POR_VISIT

private:
  Policy& policy_;
};

// The base of visitors that care about a few kinds only.
template <typename Layer>
class NullVisitor : public Visitor<Layer> {
public:
#define POR_VISIT(kind)                                                                                                \
  void Visit(typename Layer::template Value<kind>&) override {}
  POR_FOR_EACH_KIND(POR_VISIT)
#undef POR_VISIT
};

} // namespace Por::Detail
