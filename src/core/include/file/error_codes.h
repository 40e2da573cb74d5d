#pragma once

#include <cstdint>

// The errors of files, directories, archives and volumes.
namespace FileSystem::Errors {

inline constexpr uint32_t ReadFailed = 0x40001;  // Reading a file, or the status of an item.
inline constexpr uint32_t EndOfData = 0x40002;   // A short read, or the end of a listing.
inline constexpr uint32_t WriteFailed = 0x40003; // Writing or changing a file.
inline constexpr uint32_t NoSpace = 0x40004;     // A short write, or a full device.
inline constexpr uint32_t SeekFailed = 0x40005;
inline constexpr uint32_t OutOfMemory = 0x40006;
inline constexpr uint32_t OpenFailed = 0x40007; // Opening an item, or making sense of its name.
inline constexpr uint32_t RemoveFailed = 0x40008;
inline constexpr uint32_t RenameFailed = 0x40009;
inline constexpr uint32_t CreateFailed = 0x4000A;
inline constexpr uint32_t NotReady = 0x4000B; // A busy device, no device or no medium.
inline constexpr uint32_t ReadOnly = 0x4000C;
inline constexpr uint32_t Corrupted = 0x4000D; // Bad or contradictory data.
inline constexpr uint32_t NotSupported = 0x4000E;
inline constexpr uint32_t Cancelled = 0x4000F;
inline constexpr uint32_t NotFound = 0x40011;
inline constexpr uint32_t AlreadyExists = 0x40013;
inline constexpr uint32_t AccessDenied = 0x40014; // Also a file that another holder has locked.
inline constexpr uint32_t LockFailed = 0x40017;
inline constexpr uint32_t BackupFailed = 0x40019;
inline constexpr uint32_t RestoreFailed = 0x4001A;
inline constexpr uint32_t ReserveReached = 0x4001D; // The free space that is to be left alone.
inline constexpr uint32_t ConverterFailed = 0x4001F;
inline constexpr uint32_t SecurityNotRestored = 0x40023; // The owner or the mode.

} // namespace FileSystem::Errors
