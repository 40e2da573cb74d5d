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

  // Takes the name as BASE, less an ending ".zip".
  void SetBaseName(std::u16string_view name);

  // `index` counts from 0.
  std::u16string Volume(uint32_t index) const;
  std::u16string LastVolume() const;

private:
  std::u16string base_;
};

} // namespace FileZ
