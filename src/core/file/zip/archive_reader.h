#pragma once

#include <memory>

#include "core/common/error.h"
#include "core/include/file/dir.h"

namespace FileZ {

// The volumes of an archive as one file, which answers the questions of volume_requests.h and may be called from any
// thread. Unlike other files it fails a read that passes its end, with Errors::EndOfData, and a seek past its end.
//
// `name` is the path from `directory` of the last volume, or the only one. Before it come the numbered volumes of
// that name, up to the first that is missing. All are opened here and stay open; when one cannot be, the result is
// null and `error` says why.
std::unique_ptr<ri_file> CreateMultiFileZipArchiveReader(ri_dir& directory, const char16_t* name, Common::Error& error);

} // namespace FileZ
