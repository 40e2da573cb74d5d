#include "enterprise/common/por/access/const_unit.h"

#include "core/common/format_message.h"
#include "enterprise/common/por/access/unit_path.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/util/utils.h"
#include "ext/plain_objects.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/const_unit"};

std::u16string WithSeparator(const std::u16string& path) {
  return path.empty() || IsPathSeparator(path.front()) ? path : MakeRelativePath(path);
}

} // namespace

Construction::UnitFactory* GetViewUnitFactory() {
  Construction::UnitFactory* factory = nullptr;
  GetPorViewUnitFactory(&factory);
  return factory;
}

Common::Error UnitMissingPropertyAccess(const std::u16string& path) {
  return {Errors::NotAvailable, Common::FormatMessage(UnitMissingPropertyAccessKey, path),
          Source.Tag("UnitMissingPropertyAccess", 89)};
}

Common::Error MakeFailedToConvertError(const std::u16string& path) {
  return {Errors::FailedToConvert, Common::FormatMessage(u"Failed to convert unit at '{0}'", path),
          Source.Tag("MakeFailedToConvertError", 71)};
}

Common::Error InvalidIteratorAccessAttempt() {
  return {Errors::NotAvailable, "Invalid iterator access attempt", Source.Tag("InvalidIteratorAccessAttempt", 114)};
}

ConstUnit::ConstUnit(const std::shared_ptr<const View::Unit>& root)
    : ConstUnit(std::make_shared<RootSlot::element_type>(root), {}, GetViewUnitFactory()) {}

ConstUnit::ConstUnit(RootSlot slot, std::u16string path, Construction::UnitFactory* factory)
    : slot_(std::move(slot)), path_(std::move(path)), factory_(factory) {}

ConstUnit::ConstUnit(const ConstUnit& parent, const Name& name)
    : ConstUnit(parent.slot_, JoinPath(parent.path_, name), parent.factory_) {}

ConstUnit::ConstUnit(const ConstUnit& parent, const std::u16string& relativePath)
    : ConstUnit(parent.slot_, parent.path_ + WithSeparator(relativePath), parent.factory_) {}

ConstUnit ConstUnit::operator[](const char* text) const {
  if (IsPathSeparator(static_cast<uint8_t>(*text)))
    return {*this, Common::FromUtf8(text)};
  return {*this, Name(std::string(text))};
}

const View::Unit* ConstUnit::Resolve() const { return ResolvePath(path_, slot_ ? slot_->get() : nullptr); }

bool ConstUnit::Exists() const { return Resolve() != nullptr; }

const View::Unit& ConstUnit::GetUnit() const {
  const View::Unit* const unit = Resolve();
  if (!unit)
    throw UnitMissingPropertyAccess(path_);
  return *unit;
}

ConstUnit::Iterator ConstUnit::Properties() const { return {*this, Util::GetCompositeValue(GetUnit()).iterator()}; }

std::pair<Name, ConstUnit> ConstUnit::Iterator::operator*() const {
  if (!IsValid())
    throw InvalidIteratorAccessAttempt();
  const Name& name = position_.Current().name();
  return {name, ConstUnit(parent_, name)};
}

} // namespace Por
