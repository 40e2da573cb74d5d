#pragma once

#include <memory>

#include "core/backup/file_space.h"
#include "core/backup/speed_limitator.h"
#include "core/backup/volume_writer_options.h"
#include "core/include/file/dir.h"

namespace backupmedia {

// A file space over an ordinary directory, whose volume files keep the options' size limit, speed limit and
// free-space reserve. The speed limit holds for all its volume files together. It answers the requests of
// file_space_requests.h and hands any other to its current directory.
//
// Null for a null directory. When the directory cannot be entered, the space holds the error. `clock` keeps the speed
// limit, and must outlive the space and its volume files.
std::unique_ptr<ExtendedFileSpace> CreateFileSpaceWrapper(std::unique_ptr<o_dir> directory,
                                                          const VolumeWriterOptions& options,
                                                          PacingClock& clock = PacingClock::System());

} // namespace backupmedia
