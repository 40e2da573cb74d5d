#include "enterprise/common/por/access/const_data_accessor.h"

#include <sstream>

#include "core/common/format_message.h"
#include "enterprise/common/por/access/map_element_finder.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/walk/unit_printer.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/const_data_accessor"};

template <typename... Arguments>
ModuleError KeyNotFound(uint32_t line, const Arguments&... arguments) {
  return ModuleError(Common::Error(Errors::InvalidAccessor, Common::FormatMessage(AccessorKeyNotFoundKey, arguments...),
                                   Source.Tag("EnsureUnitIsValid", line)));
}

} // namespace

ConstDataAccessor ConstDataAccessor::Get(const Name& key) const {
  ConstDataAccessor next = *this;
  next.unit_ = FindMapElement(unit_, key);
  if (unit_ && !next.unit_)
    next.missingKey_ = key;
  return next;
}

void ConstDataAccessor::EnsureUnitIsValid() const {
  if (unit_)
    return;
  // Without a tree to show, "{1}" is empty rather than missing: a text that shows the tree would keep it as it is.
  if (!keepAlive_)
    throw KeyNotFound(125, missingKey_.Text(), "");

  std::ostringstream tree;
  Util::PrintUnit(*keepAlive_, "", tree, true);
  throw KeyNotFound(122, missingKey_.Text(), "Unit: " + tree.str());
}

const View::Unit& ConstDataAccessor::GetUnit() const {
  EnsureUnitIsValid();
  return *unit_;
}

} // namespace Por
