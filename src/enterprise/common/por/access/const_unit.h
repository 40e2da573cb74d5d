#pragma once

#include <memory>
#include <string>
#include <utility>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/value_access.h"

namespace Por {

// The host's factory; null when it has none.
Construction::UnitFactory* GetViewUnitFactory();

Common::Error UnitMissingPropertyAccess(const std::u16string& path);
Common::Error MakeFailedToConvertError(const std::u16string& path);
Common::Error InvalidIteratorAccessAttempt();

// A read-only handle on one unit of a shared tree, which it keeps alive. It holds the unit's path and resolves that
// on every access, so the unit need not exist until it is asked for.
class ConstUnit {
public:
  using RootSlot = std::shared_ptr<std::shared_ptr<const View::Unit>>;
  class Iterator;

  // The root may be null.
  explicit ConstUnit(const std::shared_ptr<const View::Unit>& root);
  ConstUnit(RootSlot slot, std::u16string path, Construction::UnitFactory* factory);

  // A name always stands for one step; a relative path is path syntax.
  ConstUnit(const ConstUnit& parent, const Name& name);
  ConstUnit(const ConstUnit& parent, const std::u16string& relativePath);

  // UTF-8: a relative path when it begins with a separator, otherwise a name.
  ConstUnit operator[](const char* text) const;

  // Both pass on what ResolvePath throws. GetUnit throws Errors::NotAvailable when there is no unit.
  bool Exists() const;
  const View::Unit& GetUnit() const;

  // Throws Errors::FailedToConvert, with the reason as its cause.
  template <StoredType T>
  T As() const {
    try {
      return Util::GetValue<T>(GetUnit());
    } catch (const Common::Error& error) {
      throw MakeFailedToConvertError(path_).SetCause(error);
    }
  }

  // Stands at the first property. The unit must be a composite.
  Iterator Properties() const;

  Construction::UnitFactory* Factory() const { return factory_; }

private:
  const View::Unit* Resolve() const;

  RootSlot slot_;
  std::u16string path_;
  Construction::UnitFactory* factory_;
};

// Copies share the position. The composite must stay in its tree meanwhile.
class ConstUnit::Iterator {
public:
  Iterator(ConstUnit parent, PropertyIterator<const View::Property> position)
      : parent_(std::move(parent)), position_(std::move(position)) {}

  bool IsValid() const { return position_.IsValid(); }
  void Next() { position_.Next(); }

  // Throws Errors::NotAvailable past the last property.
  std::pair<Name, ConstUnit> operator*() const;

private:
  ConstUnit parent_;
  PropertyIterator<const View::Property> position_;
};

} // namespace Por
