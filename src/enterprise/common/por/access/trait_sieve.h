#pragma once

// Views that show a unit with some of its traits hidden. They copy nothing and must not outlive that unit.

#include <memory>
#include <utility>

#include "enterprise/common/por/unit_factory.h"

namespace Por {
namespace View {

class DelegatingUnit : public Unit {
public:
  explicit DelegatingUnit(const Unit& inner) : inner_(inner) {}

  void Accept(UnitReader& reader) const override { inner_.Accept(reader); }
  const Traits& traits() const override { return inner_.traits(); }

private:
  const Unit& inner_;
};

// Hides the traits of one name or, unless `exclude`, all others.
class SieveTraits final : public Traits {
public:
  SieveTraits(const Traits& inner, Name name, bool exclude)
      : inner_(inner), name_(std::move(name)), exclude_(exclude) {}

  void ForEach(ItemProcessor<const Trait>& processor) const override;
  void ForEach(const Name& name, ItemProcessor<const Trait>& processor) const override;

private:
  auto MakeFilter(ItemProcessor<const Trait>& target) const;

  const Traits& inner_;
  Name name_;
  bool exclude_;
};

class SieveTraitsUnit : public DelegatingUnit {
public:
  SieveTraitsUnit(const Unit& inner, const Name& name, bool exclude)
      : DelegatingUnit(inner), traits_(inner.traits(), name, exclude) {}

  const Traits& traits() const override { return traits_; }

private:
  SieveTraits traits_;
};

class ExcludeTraitUnit final : public SieveTraitsUnit {
public:
  ExcludeTraitUnit(const Unit& inner, const Name& name) : SieveTraitsUnit(inner, name, true) {}
};

} // namespace View

namespace Util {

// Sets the property to a copy of `value`, or to an empty composite for null. It inherits the traits of the property
// it replaces, but for "IsEmpty" and "ptr_mark". A failure leaves the composite as it was.
void ReplaceProperty(const std::shared_ptr<const View::Unit>& value, Construction::Unit& composite, const Name& name,
                     Construction::UnitFactory& factory);

} // namespace Util
} // namespace Por
