// A plug-in that uses ICU as the module does.

#include <unicode/ucnv.h>

#include "core/file/unix/name_conversion.h"

extern "C" bool ProbeConvertNames() {
  // An archive's code page comes from a table, which ICU keeps in a cache of its own.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_close(ucnv_open("cp437", &status));
  return U_SUCCESS(status) && FromNativeName("\xC3\xA9") == u"\u00E9";
}
