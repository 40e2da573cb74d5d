#pragma once

// The fixed parts of the ZIP records, as they lie in an archive.

#include <cstddef>
#include <cstdint>

namespace FileZ::LowLevel {

// In place of a value that stands in a ZIP64 record or field.
inline constexpr uint16_t Zip64Marker16 = 0xFFFF;
inline constexpr uint32_t Zip64Marker32 = 0xFFFFFFFF;

// Of a name, of a record's extra fields together, and of a comment.
inline constexpr size_t MaxFieldLength = 0xFFFF;

inline constexpr uint16_t PlainVersion = 10;
inline constexpr uint16_t Zip64Version = 45;

inline constexpr uint16_t EncryptedFlag = 0x0001;
inline constexpr uint16_t DataDescriptorFlag = 0x0008;
inline constexpr uint16_t Utf8Flag = 0x0800;

inline constexpr uint16_t StoredMethod = 0;
inline constexpr uint16_t DeflatedMethod = 8;

#pragma pack(push, 1)

// Followed by the name and the extra fields.
struct LocalHeader {
  static constexpr uint32_t Signature = 0x04034B50;

  uint32_t signature = Signature;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dosTime = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
};
static_assert(sizeof(LocalHeader) == 30);

template <typename Size>
struct DataDescriptor {
  uint32_t signature = 0x08074B50;
  uint32_t crc = 0;
  Size compressedSize = 0;
  Size uncompressedSize = 0;
};
static_assert(sizeof(DataDescriptor<uint32_t>) == 16 && sizeof(DataDescriptor<uint64_t>) == 24);

// Followed by the name, the extra fields and the comment.
struct CentralHeader {
  static constexpr uint32_t Signature = 0x02014B50;

  uint32_t signature = Signature;
  uint16_t versionMadeBy = 0;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dosTime = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  uint16_t commentLength = 0;
  uint16_t disk = 0;
  uint16_t internalAttributes = 0;
  uint32_t externalAttributes = 0;
  uint32_t headerOffset = 0;
};
static_assert(sizeof(CentralHeader) == 46);

// Begins an extra field, and each attribute inside an NTFS field.
struct FieldHead {
  uint16_t tag = 0;
  uint16_t size = 0; // Of what follows the head.
};

struct Zip64Values {
  static constexpr uint16_t Tag = 0x0001;

  uint64_t uncompressedSize = 0;
  uint64_t compressedSize = 0;
  uint64_t headerOffset = 0;
  uint32_t disk = 0;
};

struct Zip64Field {
  FieldHead head{Zip64Values::Tag, sizeof(Zip64Values)};
  Zip64Values values{};
};
static_assert(sizeof(Zip64Field) == 32);

struct NtfsTimes {
  static constexpr uint16_t Tag = 1;

  uint64_t modification = 0;
  uint64_t access = 0;
  uint64_t creation = 0;
};

struct NtfsField {
  static constexpr uint16_t Tag = 0x000A;

  FieldHead head{Tag, 32};
  uint32_t reserved = 0;
  FieldHead attribute{NtfsTimes::Tag, sizeof(NtfsTimes)};
  NtfsTimes times{};
};
static_assert(sizeof(NtfsField) == 36);

// Followed by the name in UTF-8.
struct UnicodePathField {
  static constexpr uint16_t Tag = 0x7075;

  FieldHead head{};
  uint8_t version = 1;
  uint32_t nameCrc = 0; // Of the record's name field.
};
static_assert(sizeof(UnicodePathField) == 9);

struct Zip64EndRecord {
  static constexpr uint32_t Signature = 0x06064B50;

  uint32_t signature = Signature;
  uint64_t restSize = 44;
  uint16_t versionMadeBy = Zip64Version;
  uint16_t versionNeeded = Zip64Version;
  uint32_t disk = 0;
  uint32_t directoryDisk = 0;
  uint64_t entriesOnDisk = 0;
  uint64_t totalEntries = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
};
static_assert(sizeof(Zip64EndRecord) == 56);

struct Zip64Locator {
  static constexpr uint32_t Signature = 0x07064B50;

  uint32_t signature = Signature;
  uint32_t recordDisk = 0;
  uint64_t recordOffset = 0;
  uint32_t totalDisks = 0;
};
static_assert(sizeof(Zip64Locator) == 20);

// Followed by the archive's comment.
struct EndRecord {
  static constexpr uint32_t Signature = 0x06054B50;

  uint32_t signature = Signature;
  uint16_t disk = 0;
  uint16_t directoryDisk = 0;
  uint16_t entriesOnDisk = 0;
  uint16_t totalEntries = 0;
  uint32_t directorySize = 0;
  uint32_t directoryOffset = 0;
  uint16_t commentLength = 0;
};
static_assert(sizeof(EndRecord) == 22);

#pragma pack(pop)

} // namespace FileZ::LowLevel
