#pragma once

#include <memory>

#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/tools/log/binding/log_row.h"

namespace Logging {

// Turns the rows of one request into its answers. Failures are thrown as Common::Error. A message's surrogates without
// a partner are answered as U+FFFD, so that every answer is valid UTF-16.
class OutputFormat : Common::NonCopyable {
public:
  virtual ~OutputFormat() = default;

  virtual void Write(const LogViewManagement::LogRow& row) = 0;

  // Once, after the last row.
  virtual void Finish(Dml::Receiver& receiver) = 0;
};

// One ActivityLog for each job among the rows, in GUID order.
std::unique_ptr<OutputFormat> MakePlainOutput(Por::Construction::UnitFactory& factory);

// Likewise one ActivityLogFile: the messages as UTF-16 lines.
std::unique_ptr<OutputFormat> MakeTextFileOutput(Por::Construction::UnitFactory& factory);

// Always exactly one ActivityLogFile: an archive with the lines of all jobs as its one entry.
std::unique_ptr<OutputFormat> MakeZipFileOutput(Por::Construction::UnitFactory& factory);

// Answers with an ActivityLogFile of these bytes.
void DeliverFile(Dml::Receiver& receiver, Por::Construction::UnitFactory& factory, const Common::Guid& activity,
                 Por::Blob content);

} // namespace Logging
