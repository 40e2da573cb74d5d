/*
 * Builds a tree from a flat sequence of calls by keeping a stack of open levels. Property, Trait
 * and a value inside an array push a frame; Place decides what a value means for the top frame;
 * End pops that frame and attaches what it owns to the unit below. Closing the root moves the tree
 * into the result and starts a fresh root.
 */
#include "enterprise/common/por/builder/unit_accumulator.h"

#include <utility>

#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/assign.h"
#include "enterprise/common/por/util/utils.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/unit_builder"};

// A root, a property and its trait: all that the declaration of a flat type needs.
constexpr size_t UsualDepth = 3;

bool IsNil(const View::Unit& unit) { return GetValueTypeIndex(unit) == Kind::Nil; }

} // namespace

// `unit` points at the object itself, so it stays right when the frame is moved, as when the
// vector grows or End takes the frame out.
void UnitAccumulator::Frame::Own(Construction::UnitPtr value) {
  owned = std::move(value);
  unit = owned.get();
}

Construction::Unit& UnitAccumulator::Frame::RequireUnit() const {
  if (!unit)
    throw ModuleError(Errors::NullArgument, NullArgumentKey, Source.Tag("RequireUnit", 30));
  return *unit;
}

UnitAccumulator::UnitAccumulator(Construction::UnitFactory& factory) : factory_(factory) {
  frames_.reserve(UsualDepth);
  frames_.emplace_back(FrameState::Root);
}

template <typename Create>
void UnitAccumulator::Place(Create create) {
  // A root that already holds something other than nil or an array matches no branch, so a further
  // value is dropped without being made.
  Frame& top = frames_.back();
  if (!top.unit) {
    top.Own(create());
  } else if (IsNil(*top.unit)) {
    ReplaceNil(create());
  } else if (top.state == FrameState::ExistingProperty) {
    AssignToTop(*create());
  } else if (top.state == FrameState::ExistingArray && top.index < top.count) {
    // Reopening [1, 2] and sending 7, 8 and 9, each with its End, overwrites indexes 0 and 1; at
    // index 2 the count is reached, so 9 becomes a new element.
    Construction::Unit* const element = GetArrayElement(*top.unit, top.index);
    // Advance before the push: emplace_back may reallocate the frames and leave `top` dangling.
    ++top.index;
    frames_.emplace_back(FrameState::ExistingElement, Name(), element);
    AssignToTop(*create());
  } else if (top.state != FrameState::Root || IsArray(*top.unit)) {
    // Made before the push, so a factory that throws leaves no empty frame behind.
    Construction::UnitPtr element = create();
    frames_.emplace_back(FrameState::NewElement).Own(std::move(element));
  }
}

void UnitAccumulator::ReplaceNil(Construction::UnitPtr value) {
  Frame& top = frames_.back();
  if (top.state == FrameState::ExistingElement) {
    // End attaches nothing for such a frame, so the array takes the value now.
    const Frame& parent = frames_[frames_.size() - 2];
    Construction::ArrayValue& array = GetArrayValue(*parent.unit);
    Construction::Unit* const element = value.get();
    // The parent's index has already moved past the nil. For element 0 it is 1: [nil, x] becomes
    // [nil, value, x], and removing index 0 leaves [value, x].
    array.Insert(parent.index, std::move(value));
    top.unit = element;
    array.RemoveAt(parent.index - 1);
    return;
  }

  // The borrowed nil stays in its composite until End sets the new property over it.
  if (top.state == FrameState::ExistingProperty)
    top.state = FrameState::NewProperty;
  top.Own(std::move(value));
}

void UnitAccumulator::AssignToTop(const View::Unit& value) {
  // An array or composite is kept: the calls that follow work inside it.
  Construction::Unit& target = frames_.back().RequireUnit();
  // Array and Composite are the last two kinds, so this lets through nil and every stored value.
  if (GetValueTypeIndex(target) < Kind::Array)
    AssignUnit(target, value, factory_);
}

void UnitAccumulator::Nil() {
  Place([&] { return factory_.CreateNil(); });
}

// Capturing by reference is enough, because Place calls the function at most once and before it
// returns.
#define POR_DEFINE(kind)                                                                                               \
  void UnitAccumulator::kind(ArgumentOfKind<Kind::kind> value) {                                                       \
    Place([&] { return factory_.Create(value); });                                                                     \
  }
POR_FOR_EACH_VALUE_OPERATION(POR_DEFINE)
#undef POR_DEFINE

void UnitAccumulator::Array() {
  // A nil has to give way to the array itself. Its first element would otherwise take the property's place, and
  // that element's End would close the property.
  Frame& top = frames_.back();
  if (top.state == FrameState::ExistingProperty && !IsNil(*top.unit)) {
    // The size is taken once, so elements appended later are not mistaken for ones to overwrite.
    // No frame is pushed: the property's own End also closes its array.
    top.count = GetArraySize(*top.unit);
    top.state = FrameState::ExistingArray;
  } else {
    Place([&] { return factory_.CreateArray(); });
  }
}

void UnitAccumulator::Composite() {
  Place([&] { return factory_.CreateComposite(); });
}

void UnitAccumulator::Property(const Name& name) {
  if (Construction::Property* const existing = GetProperty(frames_.back().RequireUnit(), name))
    frames_.emplace_back(FrameState::ExistingProperty, name, &existing->unit());
  else
    frames_.emplace_back(FrameState::NewProperty, name);
}

void UnitAccumulator::Trait(const Name& name) { frames_.emplace_back(FrameState::NewTrait, name); }

void UnitAccumulator::End() {
  // The frame leaves the stack before any check, so an End that throws still closes the level and
  // destroys what the frame owned.
  Frame closed = std::move(frames_.back());
  frames_.pop_back();
  if (closed.state == FrameState::Root) {
    frames_.emplace_back(FrameState::Root);
    result_ = std::move(closed.owned);
    return;
  }

  closed.RequireUnit();
  // Frames that borrow their unit match none of the cases below, since their changes are already
  // in the tree.
  Construction::Unit& parent = frames_.back().RequireUnit();
  if (closed.state == FrameState::NewProperty)
    AddProperty(parent, closed.name, std::move(closed.owned), factory_);
  else if (closed.state == FrameState::NewTrait)
    AddTrait(parent, closed.name, std::move(closed.owned), factory_);
  else if (closed.state == FrameState::NewElement)
    AppendArrayElement(parent, std::move(closed.owned));
}

Construction::UnitPtr UnitAccumulator::Result() { return std::move(result_); }

} // namespace Por::Util
