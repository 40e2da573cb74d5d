#pragma once

#include <cstdint>

namespace FileZ {

// The scale runs from 0 to 12. From Fastest to Highest, each step packs tighter and takes longer.
namespace CompressionLevel {

inline constexpr uint32_t Stored = 0;       // The bytes as they are.
inline constexpr uint32_t StoredBlocks = 1; // A deflate stream that packs nothing.
inline constexpr uint32_t Fastest = 2;
inline constexpr uint32_t Default = 7;
inline constexpr uint32_t Highest = 10;
inline constexpr uint32_t HuffmanOnly = 11;
inline constexpr uint32_t Last = 12; // Packs as Fastest does.

} // namespace CompressionLevel

struct DeflateSettings {
  int level;
  int strategy;
};

// A level beyond the scale is reported and counts as Fastest.
DeflateSettings DeflateSettingsOf(uint32_t level);

} // namespace FileZ
