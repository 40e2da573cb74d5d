/*
 * Turns one request into answers: it picks the form from the selector's class, has the rows
 * selected, feeds them to the output in the order received, and lets the output deliver at the
 * end.
 */
#include "enterprise/common/logging/dml/log_collector.h"

#include "enterprise/common/logging/dml/application_logs.h"
#include "enterprise/common/logging/dml/log_records.h"
#include "enterprise/common/logging/dml/log_request.h"
#include "enterprise/common/logging/dml/output_format.h"
#include "enterprise/common/por/util/utils.h"

namespace Logging {

void CollectLogs(const LogCollectorContext& context, Dml::Receiver& receiver) {
  const auto asksFor = [&](const char16_t* className) {
    return context.spec.selector && Por::Util::HasTraitWithValue(*context.spec.selector, "Is", className);
  };
  // Decided first, since this answer needs no activity and no row selection;
  // ConvertSpecToLogsRequest would refuse a selector without activities.
  if (asksFor(ApplicationLogZipFile::ClassName))
    return DeliverFile(receiver, context.factory, Common::Guid(), ArchiveApplicationLogs());

  const bool zip = asksFor(ActivityLogZipFile::ClassName);
  const bool text = asksFor(ActivityLogFile::ClassName);
  LogViewManagement::RowSelection request = ConvertSpecToLogsRequest(context.spec, context.factory);
  // Both file forms take full lines, whatever the request's own filter said.
  if (zip || text)
    request.Filter.FullLineOutput = true;

  uint32_t totalRows = 0;
  LogViewManagement::LogRows rows;
  Common::ThrowIfFailed(context.manager.Select(request, totalRows, rows));

  // Zip wins should a selector match both file classes.
  const auto makeOutput = zip ? MakeZipFileOutput : text ? MakeTextFileOutput : MakePlainOutput;
  const std::unique_ptr<OutputFormat> output = makeOutput(context.factory);
  for (const LogViewManagement::LogRow& row : rows)
    output->Write(row);
  output->Finish(receiver);
}

} // namespace Logging
