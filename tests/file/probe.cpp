// A plug-in that has a fresh copy of the file system, as the module does: its own use of ICU, its own polling thread.

#include <unicode/ucnv.h>

#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_dir.h"

extern "C" bool ProbeConvertNames() {
  // An archive's code page comes from a table, which ICU keeps in a cache of its own.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_close(ucnv_open("cp437", &status));
  return U_SUCCESS(status) && FromNativeName("\xC3\xA9") == u"\u00E9";
}

extern "C" i_dir* ProbeOpenDir(const char* path) { return new posix_dir(path); }
