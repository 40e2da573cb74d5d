#pragma once

#include <memory>
#include <type_traits>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/error_handler.h"
#include "enterprise/common/por/plain/field.h"
#include "enterprise/common/por/plain/nil_mark.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"

namespace Serialization {

// Marks the classes that are serialized as plain objects.
struct CategoryHolder {};

} // namespace Serialization

namespace Por {

// Gives the unit of a newly made object of some type, which lives until unload.
using DefaultValueProvider = const View::Unit& (*)();

// What a plain object is made of. The factory and the handler must outlive the object; a null handler stands for one
// that throws.
struct PlainObjectData {
  PlainObjectData(Construction::UnitPtr root, Construction::UnitFactory* factory, ErrorHandler* handler);

  // The root is a copy of the source, so a null factory throws Errors::NotAvailable at once.
  PlainObjectData(const View::Unit& source, Construction::UnitFactory* factory, ErrorHandler* handler);

  std::shared_ptr<Construction::Unit> root;
  Construction::Unit* branch; // The composite, at or below the root, that holds the object's properties.
  Construction::UnitFactory* factory;
  ErrorHandler* handler;
  DefaultValueProvider defaultValueProvider = nullptr;
};

// A domain object whose state lies in a unit tree. Objects made of the same data share that tree.
// One thread at a time.
class PlainObject : Common::NonCopyable {
public:
  // Each throws Errors::NotAvailable when the object lacks it.
  const std::shared_ptr<Construction::Unit>& Root() const;
  Construction::Unit& Branch() const;
  Construction::UnitFactory& Factory() const;
  ErrorHandler& Handler() const;

  void SetDefaultValueProvider(DefaultValueProvider provider) { data_.defaultValueProvider = provider; }

  // A copy of the branch without the properties, at any depth, that still carry a nil mark.
  Construction::UnitPtr CopyWithoutNilMarks() const;

protected:
  explicit PlainObject(const PlainObjectData& data);
  ~PlainObject() = default;

  // Whether the property exists and has no nil mark.
  template <typename T>
  bool Has(const Field<T>& field) const {
    return HasNonNilValue(ConstDataAccessor(&Branch()).Get(field.name));
  }

  // Clears the nil mark, as Set does. A property that is missing or of another kind goes to the handler; if that
  // returns, the result is T's default.
  template <StoredType T>
  T Get(const Field<T>& field) {
    const View::Unit* const unit = OpenForReading(field.name);
    return unit ? Util::GetValueOrReport<T>(*unit, Handler(), field.name) : T{};
  }

  // Adds a missing property. One of another kind throws Errors::TypeMismatch.
  template <StoredType T>
  void Set(const Field<T>& field, const std::type_identity_t<T>& value) {
    if (Construction::Unit* const unit = Open(field.name))
      Util::SetValue(*unit, value);
    else
      Util::AddProperty(Branch(), field.name, Factory().Create(value), Factory());
  }

  // Stores a copy, or an empty composite for null.
  void Set(const Field<AnyUnit>& field, const std::shared_ptr<const View::Unit>& value);

private:
  friend class BaseObject;

  // Both clear the property's nil mark and give its unit, or null when it is missing.
  Construction::Unit* Open(const Name& property);
  const View::Unit* OpenForReading(const Name& property);

  PlainObjectData data_;
};

// The base of all domain objects; see PlainType for declaring one. The order of the operations is fixed.
class BaseObject : public PlainObject, public ::Serialization::CategoryHolder {
public:
  explicit BaseObject(const PlainObjectData& data) : PlainObject(data) {}
  virtual ~BaseObject() = default;

  // A copy of the branch, not of the object.
  virtual Construction::UnitPtr Clone() const;

  // The provider's unit. Throws Errors::NotAvailable when there is no provider.
  virtual const View::Unit& DefaultValue() const;
};

} // namespace Por
