/*
 * Turns a LogQuery into the selector and options of a view spec, and reads the activity and the
 * file bytes back out of an answer. The selector names the wanted logs by class, activity and
 * time; the options carry a LogFilter with the severities and the two output switches. Units come
 * from the default factory, and a finished one is moved into its parent.
 */
#include "host/components/log_query.h"

#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"

namespace Host {
namespace {

using namespace Por::Util;
using Por::Construction::UnitPtr;

// The enumerator's number is the index, so the names must keep the order of LogForm: Zip is 2 and
// gives Logging::ActivityLogZipFile.
const char16_t* ClassOf(LogForm form) {
  constexpr const char16_t* Classes[] = {u"Logging::ActivityLog", u"Logging::ActivityLogFile",
                                         u"Logging::ActivityLogZipFile", u"Logging::ApplicationLogZipFile"};
  return Classes[static_cast<size_t>(form)];
}

// One value stands for itself; several go into a trait "ValueIn"; none leaves the property out.
template <typename T>
void AddValues(Por::Construction::Unit& composite, const Por::Name& name, const std::vector<T>& values) {
  if (values.empty())
    return;
  auto& factory = Por::GetDefaultUnitFactory();
  UnitPtr unit = factory.Create(values.front());
  // For the values 2 and 3 the property holds 2, and its trait lists both 2 and 3; for 2 alone
  // there is no trait.
  if (values.size() > 1) {
    UnitPtr list = factory.CreateArray();
    for (const T& value : values)
      Por::AppendArrayElement(*list, factory.Create(value));
    AddTrait(*unit, "ValueIn", std::move(list), factory);
  }
  AddProperty(composite, name, std::move(unit), factory);
}

} // namespace

Dml::ViewSpec MakeViewSpec(const LogQuery& query) {
  auto& factory = Por::GetDefaultUnitFactory();
  UnitPtr selector = factory.CreateComposite();
  AddTrait(*selector, "Is", factory.Create(ClassOf(query.form)), factory);
  AddValues(*selector, "Activity", query.activities);
  // An absent bound adds no property, so a bound of 0 stays distinct from no bound.
  if (query.from)
    AddProperty(*selector, "StartDate", factory.Create(*query.from), factory);
  if (query.to)
    AddProperty(*selector, "EndDate", factory.Create(*query.to), factory);

  UnitPtr filter = factory.CreateComposite();
  AddValues(*filter, "Severity", query.severities);
  AddProperty(*filter, "Recursive", factory.Create(query.recursive), factory);
  AddProperty(*filter, "FullLineOutput", factory.Create(query.fullLine), factory);
  UnitPtr options = factory.CreateComposite();
  AddProperty(*options, "LogFilter", std::move(filter), factory);
  return {std::move(selector), std::move(options)};
}

Common::Guid ActivityOf(const Por::View::Unit& answer) {
  return GetValue<Common::Guid>(GetRequiredProperty(answer, "Activity").unit());
}

std::string_view FileContentOf(const Por::View::Unit& answer) {
  // An answer that has Entries but not this one gives an empty view instead of an exception.
  const Por::View::Property* file = GetProperty(GetRequiredProperty(answer, "Entries").unit(), "00000000");
  if (!file)
    return {};
  const Por::Blob& bytes = GetValue<Por::Blob>(file->unit());
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace Host
