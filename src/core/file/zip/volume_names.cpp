#include "core/file/zip/volume_names.h"

#include <algorithm>
#include <cstdio>

#include "core/common/text_encoding.h"

namespace FileZ {
namespace {

constexpr std::u16string_view LastExtension = u".zip";
constexpr size_t MaxNumberDigits = 9;

} // namespace

VolumeNames VolumeNames::SplitOffNumber(std::u16string_view archiveName) {
  VolumeNames names(archiveName);
  const size_t digits = names.base_.size() - (names.base_.find_last_not_of(u"0123456789") + 1);
  const size_t start = names.base_.size() - std::min(digits, MaxNumberDigits);
  names.prefix_ = names.base_.substr(start);
  names.base_.resize(start);
  return names;
}

void VolumeNames::SetBaseName(std::u16string_view name) {
  if (name.ends_with(LastExtension))
    name.remove_suffix(LastExtension.size());
  base_ = name;
}

std::u16string VolumeNames::Volume(uint32_t index, uint32_t archive) const {
  char extension[16];
  std::snprintf(extension, sizeof extension, ".z%02u", index + 1);
  return NumberedBase(archive) + Common::FromUtf8(extension);
}

std::u16string VolumeNames::LastVolume(uint32_t archive) const { return NumberedBase(archive).append(LastExtension); }

std::u16string VolumeNames::NumberedBase(uint32_t archive) const {
  return archive == 0 ? base_ : base_ + Common::FromUtf8(std::to_string(uint64_t{archive} + 1));
}

} // namespace FileZ
