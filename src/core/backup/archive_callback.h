#pragma once

#include <cstdint>
#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

// Lets the owner of an archive writer take part in media changes. Request and answer both travel in the fields:
// the writer resets them, fills in the request, calls Notify and reads the answer back.
class ArchiveCallback : Common::NonCopyable {
public:
  enum class Kind : uint32_t {
    None = 1,
    NewVolume = 2, // Before a volume that needs a medium: the first, and any after one that ended below its limit.
    Finished = 3,  // After the last volume was closed, before it gets its final name.
  };

  // Any other value goes on without looking at `error`. A Finished request knows only Cancel.
  enum class Answer : uint32_t {
    Continue = 0, // Unless `error` is a failure, which then fails the archive.
    Cancel = 1,   // Fails the archive with `error`, or as cancelled when that is success.
    Format = 2,   // Formats the medium, then goes on.
  };

  virtual ~ArchiveCallback() = default;

  // Called under the writer's lock, on whichever thread is using the writer; that may be a compressor's.
  // An exception fails the archive.
  virtual void Notify() = 0;

  void Reset();

  uint32_t active = 0; // 1 in a request.
  Kind kind = Kind::None;
  Common::Error error; // The writer's; may be replaced.
  bool newVolume = false;
  Answer answer = Answer::Continue;
  uint64_t requestMarker = 0; // 1 in a request.
  uint64_t spare1 = 0;
  uint32_t spare2 = 0;
  uint64_t spare3 = 0;
  uint64_t totalSize = 0;    // Finished: the bytes of all volumes.
  std::u16string volumeName; // Finished: the name that the last volume will have.
  std::u16string ownerText;  // The one field that Reset leaves alone.
  std::u16string replyPath;  // An answer: the directory and the archive name under which to go on.
  std::u16string spareText1;
  std::u16string spareText2;
};
