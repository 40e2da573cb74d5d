#pragma once

#include <string>

#include "enterprise/common/por/walk/unit_walker.h"

namespace Testing {

// Writes down each step of a walk: "(" and ")" around the unit of a property or trait, "." and "^" before their
// names, and the name of each value's kind.
struct RecordingWalker final : Por::Util::UnitWalker {
  void Begin() override { calls += "("; }
  void End() override { calls += ")"; }
  void Property(const Por::Name& name) override { calls += std::string(".") + name.Text(); }
  void Trait(const Por::Name& name) override { calls += std::string("^") + name.Text(); }
  void Nil() override { calls += "Nil"; }
#define RECORD(kind)                                                                                                   \
  void kind(Por::Util::ArgumentOfKind<Por::Kind::kind>) override { calls += #kind; }
  POR_FOR_EACH_VALUE_OPERATION(RECORD)
#undef RECORD
  void Array() override { calls += "Array"; }
  void Composite() override { calls += "Composite"; }

  std::string calls;
};

} // namespace Testing
