#pragma once

// Searches and changes that concern a whole tree. Each class is made with what it looks for, run on a unit and
// then asked for the result. None goes deeper than MaxNesting.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/por/strict_visitors.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/walk/unit_explorer.h"

namespace Por::Util {

// Takes the last segment off `path` and deletes the property of that name from the unit that the rest leads to, if it
// leads to one. Throws Errors::TypeMismatch when that unit is no composite.
void DeletePropertyAtPath(Construction::Unit& root, std::u16string& path);

// A deep copy without the properties whose units carry the trait `mark`; the units of traits are copied whole.
// An array element cannot be left out: one that is marked throws Errors::TypeMismatch.
Construction::UnitPtr CopyWithoutMarkedProperties(const View::Unit& source, const Name& mark,
                                                  Construction::UnitFactory& factory);

// Process tells whether the unit, or one below it through composites alone, has a trait of the name.
class HasTraitAnywhere final : public ItemProcessor<const View::Unit> {
public:
  explicit HasTraitAnywhere(Name name) : name_(std::move(name)) {}

  bool Process(const View::Unit& unit) override;

private:
  Name name_;
};

// Process tells whether the unit or any below it has a trait of the name with this value, which is not copied.
class HasTraitWithValueAnywhere final : public View::BaseUnitExplorer {
public:
  HasTraitWithValueAnywhere(Name name, const View::Unit& value) : name_(std::move(name)), value_(value) {}

  bool Examine(const View::Unit& unit) override;

private:
  Name name_;
  const View::Unit& value_;
};

// Process removes the traits of the name from the unit and from all below it.
class TraitRemover final : public Construction::BaseUnitExplorer {
public:
  explicit TraitRemover(Name name) : name_(std::move(name)) {}

  using Construction::BaseUnitExplorer::Process;
  bool Process(Construction::Unit& unit) override;

  uint64_t Count() const { return count_; }

private:
  Name name_;
  uint64_t count_ = 0;
};

// Counts the properties of the unit that accepts it, and those of the composites nested in them.
class PropertyCounter final : public View::NullVisitor, public ItemProcessor<const View::Property> {
public:
  using View::NullVisitor::Visit;
  void Visit(const View::CompositeValue& composite) override;
  bool Process(const View::Property& property) override;

  uint64_t Count() const { return count_; }

private:
  uint64_t count_ = 0;
};

// Tells whether it was given exactly one trait or property, and stops the enumeration at the second.
class HasSingleCheck final : public ItemProcessor<const View::Trait>,
                             public ItemProcessor<const View::Property>,
                             public View::CompositeVisitor {
public:
  bool Process(const View::Trait&) override { return ++count_ > 1; }
  bool Process(const View::Property&) override { return ++count_ > 1; }

  using View::CompositeVisitor::Visit;
  void Visit(const View::CompositeValue& composite) override { composite.ForEach(*this); }

  bool IsSingle() const { return count_ == 1; }

private:
  uint64_t count_ = 0;
};

// Joins the traits it is given with "+". A string trait stands for its value, any other for its name.
class TraitsComposition final : public ItemProcessor<const View::Trait> {
public:
  bool Process(const View::Trait& trait) override;

  const std::u16string& Text() const { return text_; }

private:
  std::u16string text_;
};

// Keeps a copy of each trait it is given.
class TraitsCollection final : public ItemProcessor<const View::Trait> {
public:
  struct Entry {
    Name name;
    std::shared_ptr<Construction::Unit> unit;
  };

  explicit TraitsCollection(Construction::UnitFactory& factory) : factory_(factory) {}

  bool Process(const View::Trait& trait) override;

  const std::vector<Entry>& Entries() const { return entries_; }

private:
  Construction::UnitFactory& factory_;
  std::vector<Entry> entries_;
};

} // namespace Por::Util
