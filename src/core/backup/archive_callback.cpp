#include "core/backup/archive_callback.h"

void ArchiveCallback::Reset() {
  active = 0;
  kind = Kind::None;
  error = Common::SuccessError;
  newVolume = false;
  answer = Answer::Continue;
  requestMarker = 0;
  spare1 = 0;
  spare2 = 0;
  spare3 = 0;
  totalSize = 0;
  volumeName.clear();
  replyPath.clear();
  spareText1.clear();
  spareText2.clear();
}
