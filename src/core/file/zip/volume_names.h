#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace FileZ {

// The file names of an archive's volumes: BASE.z01, BASE.z02 and so on, and BASE.zip for the last.
class VolumeNames {
public:
  // BASE is the name without its extension, whatever that is.
  explicit VolumeNames(std::u16string_view archiveName) : base_(archiveName.substr(0, archiveName.rfind(u'.'))) {}

  // For an archive of a numbered series: up to nine digits at the end of BASE go to the prefix.
  static VolumeNames SplitOffNumber(std::u16string_view archiveName);

  // Is no part of the file names.
  const std::u16string& Prefix() const { return prefix_; }

  // Takes the name as BASE, less an ending ".zip".
  void SetBaseName(std::u16string_view name);

  // Both count from 0. An archive after the first of its series has its number, counted from 1, after BASE.
  std::u16string Volume(uint32_t index, uint32_t archive = 0) const;
  std::u16string LastVolume(uint32_t archive = 0) const;

private:
  std::u16string NumberedBase(uint32_t archive) const;

  std::u16string prefix_;
  std::u16string base_;
};

} // namespace FileZ
