#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "enterprise/common/logging/dml/temporary_archive.h"

namespace Logging {

// A ZIP archive of those of the host service's own log files that can be opened. Failures are thrown.
std::vector<uint8_t> ArchiveApplicationLogs();

// Adds an open log file under its file name. A file of which nothing can be read, or whose name the archive
// refuses, is left out. One that breaks off midway would pass for whole, so that is thrown.
void AddLogFile(TemporaryArchive& archive, FILE* stream, const std::string& path);

} // namespace Logging
