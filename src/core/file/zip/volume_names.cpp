#include "core/file/zip/volume_names.h"

#include <cstdio>

#include "core/common/text_encoding.h"

namespace FileZ {
namespace {

constexpr std::u16string_view LastExtension = u".zip";

} // namespace

void VolumeNames::SetBaseName(std::u16string_view name) {
  if (name.ends_with(LastExtension))
    name.remove_suffix(LastExtension.size());
  base_ = name;
}

std::u16string VolumeNames::Volume(uint32_t index) const {
  char extension[16];
  std::snprintf(extension, sizeof extension, ".z%02u", index + 1);
  return base_ + Common::FromUtf8(extension);
}

std::u16string VolumeNames::LastVolume() const { return base_ + std::u16string(LastExtension); }

} // namespace FileZ
