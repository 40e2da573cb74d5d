/*
 * Translates a request's view spec into the row selection that the log view manager takes.
 * Activities and dates come from the selector; severity, recursion and line form come from the
 * optional "LogFilter" property of the options. A Common::Error raised on the way leaves as a
 * BadRequest with the first error as its cause, so callers meet one code whichever part was
 * malformed.
 */
#include "enterprise/common/logging/dml/log_request.h"

#include <iterator>
#include <vector>

#include "enterprise/common/logging/dml/error_codes.h"
#include "enterprise/common/logging/dml/log_records.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"

namespace Logging {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/logging/dml/log_collector", 0x65C9F434DD8142D6};

const Por::Name ValueIn = "ValueIn";
const Por::Name LogFilter = "LogFilter";
constexpr uint32_t AllRows = 0xFFFFFFFF;

struct LogFilterDetails {
  Common::Optional<uint32_t> severityMask;
  bool recursive = false;
  bool fullLineOutput = false;
};

// A property stands for its own value, or for those that its "ValueIn" trait lists. A missing one for none.
template <typename T>
std::vector<T> ReadValues(const Por::View::Unit& composite, const Por::Name& name) {
  const Por::View::Property* property = Por::Util::GetProperty(composite, name);
  if (!property)
    return {};
  // Without the trait the unit itself is the value, so the result has one element. With it only
  // the listed values count, and an empty list gives an empty vector, which both callers refuse.
  if (!Por::Util::HasTrait(property->unit(), ValueIn))
    return {Por::Util::GetValue<T>(property->unit())};

  std::vector<T> values;
  Por::Util::ArrayToIterator<T, std::back_insert_iterator<std::vector<T>>> append(std::back_inserter(values));
  Por::ForEachArrayElement(Por::Util::GetUniqueTraitByName(property->unit(), ValueIn), append);
  return values;
}

Common::Optional<int64_t> ReadDate(const Por::View::Unit& selector, const Por::Name& name) {
  if (const Por::View::Property* property = Por::Util::GetProperty(selector, name))
    return Por::Util::GetValue<int64_t>(property->unit());
  return {};
}

LogViewManagement::GuidSet FetchActivitiyIdsFromSpec(const Dml::ViewSpec& spec) {
  std::vector<Common::Guid> activities;
  if (spec.selector)
    activities = ReadValues<Common::Guid>(*spec.selector, ActivityLog::Activity.name);
  // Covers a missing selector, a missing property and an empty "ValueIn" list alike, so no request
  // gets past here without at least one activity.
  if (activities.empty())
    throw Common::Error(Errors::NoActivity, NoActivityKey, Source.Tag("FetchActivitiyIdsFromSpec", 140));
  return {activities.begin(), activities.end()};
}

LogFilterDetails FetchLogFilterDetailsFromSpec(const Dml::ViewSpec& spec, Por::Construction::UnitFactory& factory) {
  const Por::View::Property* property = spec.options ? Por::Util::GetProperty(*spec.options, LogFilter) : nullptr;
  if (!property)
    return {};

  LogEntryFilter filter(Por::PlainObjectData(property->unit(), &factory, nullptr));
  LogFilterDetails details;
  // The Has call must come first, because Get would mark the property as set. An absent flag
  // counts as false.
  details.recursive = filter.HasRecursive() && filter.GetRecursive();
  details.fullLineOutput = filter.HasFullLineOutput() && filter.GetFullLineOutput();
  if (!filter.HasSeverity())
    return details;

  // Read from the property's unit and not through the filter object, because the severity may be a
  // "ValueIn" list. Severities 1 and 4 give the mask 5, a 3 is refused, and repeating a value
  // changes nothing.
  const std::vector<uint32_t> severities = ReadValues<uint32_t>(property->unit(), LogEntryFilter::Severity.name);
  if (severities.empty())
    throw Common::Error(Errors::BadSeverity, NoSeverityKey, Source.Tag("FetchLogFilterDetailsFromSpec", 114));
  uint32_t mask = 0;
  for (const uint32_t severity : severities) {
    // Each severity is its own bit, and a caller's ready-made mask is not accepted for one.
    if (severity != 1 && severity != 2 && severity != 4)
      throw Common::Error(Errors::BadSeverity, UnknownSeverityKey, Source.Tag("FetchLogFilterDetailsFromSpec", 127));
    mask |= severity;
  }
  details.severityMask = mask;
  return details;
}

} // namespace

LogViewManagement::RowSelection ConvertSpecToLogsRequest(const Dml::ViewSpec& spec,
                                                         Por::Construction::UnitFactory& factory) {
  try {
    LogViewManagement::GuidSet activities = FetchActivitiyIdsFromSpec(spec);
    const LogFilterDetails details = FetchLogFilterDetailsFromSpec(spec, factory);

    LogViewManagement::RowSelection request;
    request.Limit = AllRows;
    // A recursive request puts its identifiers in the workflow set, any other in the job set; the
    // other set is left as it was.
    LogViewManagement::RowFilter& filter = request.Filter;
    (details.recursive ? filter.WorkflowIDs : filter.JobIds) = std::move(activities);
    filter.FullLineOutput = details.fullLineOutput;
    filter.SeverityFlags = details.severityMask;
    // The selector can be dereferenced here because FetchActivitiyIdsFromSpec has already thrown
    // if it was null. A date not given stays an empty optional.
    filter.StartDate = ReadDate(*spec.selector, ActivityLog::StartDate.name);
    filter.FinishDate = ReadDate(*spec.selector, ActivityLog::EndDate.name);
    return request;
  } catch (const Common::Error& cause) {
    throw Common::Error(Errors::BadRequest, BadLogRequestKey, Source.Tag("ConvertSpecToLogsRequest", 194))
        .SetCause(cause);
  }
}

} // namespace Logging
