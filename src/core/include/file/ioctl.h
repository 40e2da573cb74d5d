#pragma once

#include <cstdint>

#include "core/common/bytes.h"

// Four capitals, the first in the lowest byte.
consteval uint64_t MakeIoctlCode(const char (&tag)[5]) {
  uint64_t code = 0;
  for (int i = 3; i >= 0; --i)
    code = code << 8 | static_cast<uint8_t>(tag[i]);
  return code;
}

enum class IoctlCode : uint64_t {
  // Open files
  SystemIoctl = MakeIoctlCode("UIOC"),
  SetAppendMode = MakeIoctlCode("SAMI"),
  GetFileFlags = MakeIoctlCode("GUFL"),
  SetFileFlags = MakeIoctlCode("SUFL"),
  SetFileTimes = MakeIoctlCode("SFTM"),
  Deallocate = MakeIoctlCode("SDAT"),
  GetSector = MakeIoctlCode("GSEC"),

  // Directories
  SetItemTimes = MakeIoctlCode("STME"),
  Backup = MakeIoctlCode("BKUP"),
  Restore = MakeIoctlCode("RSTR"),
  GetFileSystemType = MakeIoctlCode("GFST"),
  GetSystemPath = MakeIoctlCode("GSYP"),

  // Zipped trees
  GetZippedItemInfo = MakeIoctlCode("GZOI"),
  OpenZippedRootFile = MakeIoctlCode("OZRF"),

  // Multi-volume archives
  ReserveOnVolume = MakeIoctlCode("RSOV"),
  GetVolumeInfo = MakeIoctlCode("GVIN"),
  GetVolumeBounds = MakeIoctlCode("GVBN"),
  GetVolumeCount = MakeIoctlCode("GVCN"),

  // File spaces
  SetFreeSpaceReserve = MakeIoctlCode("FREE"),
  SetLimits = MakeIoctlCode("SPLT"),
  SetCredentials = MakeIoctlCode("SPWD"),

  // Sent in case the medium knows them. None of ours does.
  Dismount = MakeIoctlCode("DMNT"),
  GetFileFactory = MakeIoctlCode("NCDR"),
  GetItemExtraValue = MakeIoctlCode("GMFN"),
  SetItemExtraValue = MakeIoctlCode("SMFN"),
  SetFileExtraValue = MakeIoctlCode("SMUF"),
};
static_assert(static_cast<uint64_t>(IoctlCode::ReserveOnVolume) == 0x564F5352);

// The head of every request record, and the whole of one that has no fields.
struct IoctlRequest {
  IoctlCode code;
};
static_assert(sizeof(IoctlRequest) == 8);

inline IoctlCode CodeOfRequest(const void* request) noexcept { return Common::LoadUnaligned<IoctlCode>(request); }
