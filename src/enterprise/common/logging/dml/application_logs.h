#pragma once

#include <cstdint>
#include <vector>

namespace Logging {

// A ZIP archive of the host service's own log files, each under its file name. A file of which nothing can be
// read is left out. One that breaks off midway would pass for whole, so that is thrown, like any other failure.
std::vector<uint8_t> ArchiveApplicationLogs();

} // namespace Logging
