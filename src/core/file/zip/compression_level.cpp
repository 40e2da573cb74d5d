/*
 * Maps the archive's own scale of levels to a zlib level and strategy.
 */
#include "core/file/zip/compression_level.h"

#include <zlib.h>

#include "core/common/source_file.h"

namespace FileZ {
namespace {

constexpr Common::SourceFile Source{"compression_level"};

} // namespace

DeflateSettings DeflateSettingsOf(uint32_t level) {
  if (level == CompressionLevel::Stored)
    return {Z_NO_COMPRESSION, Z_DEFAULT_STRATEGY};
  // The scale runs one ahead of zlib's here: 1 gives 0, 7 gives 6 and 10 gives 9.
  if (level <= CompressionLevel::Highest)
    return {static_cast<int>(level) - 1, Z_DEFAULT_STRATEGY};
  if (level == CompressionLevel::HuffmanOnly)
    return {Z_BEST_SPEED, Z_HUFFMAN_ONLY};
  Source.Check(level == CompressionLevel::Last, "false", 56);
  return {Z_BEST_SPEED, Z_DEFAULT_STRATEGY};
}

} // namespace FileZ
