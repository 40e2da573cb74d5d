#pragma once

#include <memory>

#include "core/backup/archive_callback.h"
#include "core/backup/speed_limitator.h"
#include "core/backup/volume_writer_options.h"
#include "core/common/error.h"
#include "core/include/file/dir.h"

namespace FileZ {

// An output file that lays one archive out as the volumes that VolumeNames gives for `name`, a path from
// `directory`. It answers the requests of volume_requests.h and may be called from any thread. `directory` is needed
// only for this call, and `callback` may be null. When the directory cannot be opened, the result is null and
// `error` says why.
//
// A volume ends when its file takes no more: at the size limit, but also on a full disk or at the system's limit on
// file sizes. So even an archive without a limit may be split. The callback is asked before each such volume and can
// refuse it, and a VolumeCountRequest tells the count, also after Flush. A volume that takes no byte, or ends within
// a reservation, fails the archive with Errors::NoSpace.
//
// Flush finishes the archive and gives the last volume its final name; if it leaves no error, every byte that Write
// accepted is on disk. A failure of the archive is for good: taking the error does not clear it, every later
// operation stores it again. Destroying the writer removes the volumes unless Flush has succeeded.
//
// `clock` keeps the options' speed limit, and must outlive the writer.
std::unique_ptr<o_file>
CreateMultiFileZipArchiveWriter(o_dir* directory, const char16_t* name, std::unique_ptr<ArchiveCallback> callback,
                                const backupmedia::VolumeWriterOptions& options, Common::Error& error,
                                backupmedia::PacingClock& clock = backupmedia::PacingClock::System());

} // namespace FileZ
