/*
 * Handles the mark as a trait beside the value, so clearing it leaves the stored value as it was.
 */
#include "enterprise/common/por/plain/nil_mark.h"

#include "enterprise/common/por/util/utils.h"

namespace Por {

void ClearNilMark(Construction::Unit& composite, const Name& property) {
  Construction::Property* const found = Util::GetProperty(composite, property);
  if (found && Util::HasTrait(found->unit(), NilMark))
    Util::RemoveTrait(found->unit(), NilMark);
}

bool HasNonNilValue(const ConstDataAccessor& accessor) {
  // IsValid goes first, so a missing property answers false before its unit is asked for.
  return accessor.IsValid() && !Util::HasTrait(accessor.GetUnit(), NilMark);
}

} // namespace Por
