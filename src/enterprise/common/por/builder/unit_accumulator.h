#pragma once

#include <cstdint>
#include <vector>

#include "enterprise/common/por/builder/unit_builder.h"
#include "enterprise/common/por/builder/value_operations.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// The builder that merges into what it has already built. A property that exists is opened again and assigned in
// place, its array is overwritten element by element and then extended, and a nil gives way to any value.
//
// A value for which there is no place is dropped. A property, a trait or an End that needs a unit where none was
// given throws Errors::NullArgument.
class UnitAccumulator final : public UnitBuilder {
public:
  // The factory must outlive the builder.
  explicit UnitAccumulator(Construction::UnitFactory& factory);

  void Nil() override;
#define POR_DECLARE(kind) void kind(ArgumentOfKind<Kind::kind> value) override;
  POR_FOR_EACH_VALUE_OPERATION(POR_DECLARE)
#undef POR_DECLARE
  void Array() override;
  void Composite() override;
  void Property(const Name& name) override;
  void Trait(const Name& name) override;
  void End() override;
  Construction::UnitPtr Result() override;

private:
  // A frame of an existing thing borrows its unit from the tree. Any other owns it until End attaches it.
  enum class FrameState { Root, NewProperty, ExistingProperty, ExistingArray, NewTrait, NewElement, ExistingElement };

  struct Frame {
    explicit Frame(FrameState state, Name name = {}, Construction::Unit* borrowed = nullptr)
        : name(std::move(name)), state(state), unit(borrowed) {}

    void Own(Construction::UnitPtr value);
    Construction::Unit& RequireUnit() const;

    Name name;
    FrameState state;
    Construction::Unit* unit;
    Construction::UnitPtr owned;

    // Of an ExistingArray: how many elements it had when it was opened, and the next to overwrite.
    uint64_t count = 0;
    uint64_t index = 0;
  };

  // `create` makes the value, and is called only when the value is needed.
  template <typename Create>
  void Place(Create create);

  void ReplaceNil(Construction::UnitPtr value);
  void AssignToTop(const View::Unit& value);

  Construction::UnitFactory& factory_;
  std::vector<Frame> frames_; // Never empty: the first is the root.
  Construction::UnitPtr result_;
};

} // namespace Por::Util
