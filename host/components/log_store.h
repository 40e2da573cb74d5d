#pragma once

#include <filesystem>

#include "core/common/unix/mutex.h"
#include "enterprise/tools/log/binding/log_view_manager.h"
#include "host/components/sqlite.h"

namespace Host {

// The log view manager over one SQLite file. Any thread, and other processes may use the file meanwhile.
//
// The table log_rows has a column for each member of LogRow, and WorkflowID. Rows are ordered by Time and then by
// insertion; descending is the exact reverse. Limit 0 means all, and the total ignores offset and limit.
class LogStore final : public LogViewManagement::LogViewManager {
public:
  // Makes a log database of a missing or empty file. Throws for any other file that is not one, and leaves it alone.
  explicit LogStore(const std::filesystem::path& path);

  Common::Error Select(const LogViewManagement::RowSelection& selection, uint32_t& totalRows,
                       LogViewManagement::LogRows& rows) override;
  Common::Error Clear() override;

  // Adds all of the rows, or throws and adds none.
  void Add(const LogViewManagement::LogRows& rows, const Common::Guid& workflow = {});

private:
  LogStore(const std::filesystem::path& path, bool isNew);

  Common::Mutex mutex_;
  Sqlite::Database database_;
};

} // namespace Host
