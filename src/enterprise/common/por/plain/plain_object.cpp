/*
 * Gives plain objects checked access to the unit tree that holds their state. Reads and writes of
 * a field clear its nil mark first and then work on the property's unit below the branch. Lacking
 * parts of the object throw Errors::NotAvailable, while trouble with a property on reading goes to
 * the handler, which is never null once the data is constructed with OrThrowing.
 */
#include "enterprise/common/por/plain/plain_object.h"

#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "enterprise/common/por/access/trait_sieve.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/walk/tree_utils.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/plain_object"};

// None of its methods returns, so the default value that Get falls back on is reached with other
// handlers alone.
class ThrowingErrorHandler final : public ErrorHandler {
public:
  void PropertyNotFound(const Name& property) override {
    throw Common::Error(Errors::PropertyNotFound, Common::FormatMessage(PropertyNotFoundKey, property.Text()),
                        Source.Tag("PropertyNotFound", 52));
  }

  void PropertyTypeMismatch(const Name& property, uint32_t expectedKind, uint32_t actualKind) override {
    throw Util::Detail::MakePropertyTypeMismatchError(property, expectedKind, actualKind);
  }

  void PropertyProcessingError(const Name& property, const Common::Error& cause) override {
    throw Common::Error(Errors::NotAvailable, Common::FormatMessage(PropertyProcessingErrorKey, property.Text()),
                        Source.Tag("PropertyProcessingError", 62))
        .SetCause(cause);
  }
};

// Constant initialization makes it usable from static initializers, and having no state it can
// serve all objects at once.
constinit ThrowingErrorHandler ThrowingHandler;

ErrorHandler* OrThrowing(ErrorHandler* handler) { return handler ? handler : &ThrowingHandler; }

template <typename Member>
Member& Require(Member* member, const char* function, uint32_t line) {
  if (!member)
    throw Common::MakeTraceLevelError(Errors::NotAvailable, PlainObjectMemberMissingKey, Source.Tag(function, line));
  return *member;
}

Construction::UnitFactory& RequireFactory(Construction::UnitFactory* factory) {
  return Require(factory, "Factory", 245);
}

} // namespace

// The branch is taken from the member, because the parameter has been moved from by then. This
// needs root to be declared before branch.
PlainObjectData::PlainObjectData(Construction::UnitPtr root, Construction::UnitFactory* factory, ErrorHandler* handler)
    : root(std::move(root)), branch(this->root.get()), factory(factory), handler(OrThrowing(handler)) {}

PlainObjectData::PlainObjectData(const View::Unit& source, Construction::UnitFactory* factory, ErrorHandler* handler)
    : PlainObjectData(Util::CopyUnit(source, RequireFactory(factory)), factory, handler) {}

// The fields of the data are public, so its handler may have been set to null since it was
// constructed.
PlainObject::PlainObject(const PlainObjectData& data) : data_(data) { data_.handler = OrThrowing(data.handler); }

const std::shared_ptr<Construction::Unit>& PlainObject::Root() const {
  Require(data_.root.get(), "Root", 259);
  return data_.root;
}

Construction::Unit& PlainObject::Branch() const { return Require(data_.branch, "Branch", 252); }
Construction::UnitFactory& PlainObject::Factory() const { return RequireFactory(data_.factory); }
ErrorHandler& PlainObject::Handler() const { return Require(data_.handler, "Handler", 266); }

Construction::UnitPtr PlainObject::CopyWithoutNilMarks() const {
  // Fetched ahead of the call, whose arguments have no fixed order, so an object without factory
  // and branch reports the factory.
  Construction::UnitFactory& factory = Factory();
  return Util::CopyWithoutMarkedProperties(Branch(), NilMark, factory);
}

void PlainObject::Set(const Field<AnyUnit>& field, const std::shared_ptr<const View::Unit>& value) {
  ClearNilMark(Branch(), field.name);
  Util::ReplaceProperty(value, Branch(), field.name, Factory());
}

// The mark is gone even if the caller's next step throws, for instance on a value of another kind.
Construction::Unit* PlainObject::Open(const Name& property) {
  ClearNilMark(Branch(), property);
  Construction::Property* const found = Util::GetProperty(Branch(), property);
  return found ? &found->unit() : nullptr;
}

// Reading therefore changes the tree. In a new object a uint32_t field has the value 0 and a mark:
// Has gives false, Get returns 0, and from then on Has gives true and CopyWithoutNilMarks keeps
// the property.
const View::Unit* PlainObject::OpenForReading(const Name& property) {
  const View::Unit* const unit = Open(property);

  // Only a complete object may be read.
  Factory();
  Root();

  if (!unit)
    Handler().PropertyNotFound(property);
  return unit;
}

// Takes the branch whole, including properties that are still marked.
Construction::UnitPtr BaseObject::Clone() const {
  Construction::UnitFactory& factory = Factory();
  return Util::CopyUnit(Branch(), factory);
}

const View::Unit& BaseObject::DefaultValue() const {
  // The provider starts as null in PlainObjectData; PlainType's constructor installs its
  // Declaration.
  if (!data_.defaultValueProvider)
    throw Common::Error(Errors::NotAvailable, DefaultValueMissingKey, Source.Tag("DefaultValue", 330));
  return data_.defaultValueProvider();
}

} // namespace Por
