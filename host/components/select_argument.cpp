/*
 * Builds the nested units of a select command's argument: a composite whose Selection holds the
 * filter, the order, the offset and the limit. Inner units are filled first and then moved into
 * the outer ones.
 */
#include "host/components/select_argument.h"

#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"
#include "host/components/log_members.h"

namespace Host {
namespace {

using Por::GetDefaultUnitFactory;
using Por::Construction::UnitPtr;

template <typename T>
UnitPtr MakeUnit(const T& value) {
  return GetDefaultUnitFactory().Create(value);
}

// Overload resolution prefers this to the template for a GuidSet, which becomes an array with one
// element for each GUID; an empty set gives an empty array.
UnitPtr MakeUnit(const LogViewManagement::GuidSet& guids) {
  UnitPtr array = GetDefaultUnitFactory().CreateArray();
  for (const Common::Guid& guid : guids)
    Por::AsArray(*array)->Append(MakeUnit(guid));
  return array;
}

// Gives a value the two traits of an optional that is filled. Only filter members pass through
// here; the other members of the selection are added as plain values.
UnitPtr MarkAsPresent(UnitPtr value) {
  Por::Util::AddTrait(*value, "IsOptional", MakeUnit(u"optional_type"), GetDefaultUnitFactory());
  Por::Util::AddTrait(*value, "is_null", MakeUnit(false), GetDefaultUnitFactory());
  return value;
}

void Add(const UnitPtr& composite, const char* name, UnitPtr value) {
  Por::Util::AddProperty(*composite, Por::Name(std::string(name)), std::move(value), GetDefaultUnitFactory());
}

} // namespace

UnitPtr MakeSelectArgument(const LogViewManagement::RowSelection& selection) {
  UnitPtr filter = GetDefaultUnitFactory().CreateComposite();
  ForEachFilterMember(selection.Filter, [&](const char* name, const auto& member) {
    // Absence is what counts: a member that is set to 0 is still sent.
    if (!member.IsNull())
      Add(filter, name, MarkAsPresent(MakeUnit(member.Get())));
  });

  UnitPtr members = GetDefaultUnitFactory().CreateComposite();
  Add(members, "Filter", std::move(filter));
  Add(members, "AscendingOrder", MakeUnit(selection.AscendingOrder));
  Add(members, "StartOffset", MakeUnit(selection.StartOffset));
  Add(members, "Limit", MakeUnit(selection.Limit));

  UnitPtr argument = GetDefaultUnitFactory().CreateComposite();
  Add(argument, "Selection", std::move(members));
  return argument;
}

} // namespace Host
