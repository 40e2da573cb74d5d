#pragma once

#include "enterprise/common/por/builder/unit_builder_handle.h"
#include "enterprise/common/por/walk/unit_walker.h"

namespace Por::Util {

// Feeds a walk into a builder. The handle must outlive the walker.
class UnitConstructingWalker final : public UnitWalker {
public:
  explicit UnitConstructingWalker(const UnitBuilderHandle& handle) : handle_(handle) {}

  // In a builder the name, or an element's value, opens the level.
  void Begin() override {}

  void End() override { handle_.End(); }
  void Property(const Name& name) override { handle_.Property(name); }
  void Trait(const Name& name) override { handle_.Trait(name); }
  void Nil() override { handle_.Nil(); }
#define POR_FORWARD(kind)                                                                                              \
  void kind(ArgumentOfKind<Kind::kind> value) override { handle_.kind(value); }
  POR_FOR_EACH_VALUE_OPERATION(POR_FORWARD)
#undef POR_FORWARD
  void Array() override { handle_.Array(); }
  void Composite() override { handle_.Composite(); }

private:
  const UnitBuilderHandle& handle_;
};

} // namespace Por::Util
