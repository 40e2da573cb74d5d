#pragma once

#include <random>
#include <string>

namespace Testing {

// The same bytes every time, drawn from `variety` values. With all 256 they cannot be packed.
inline std::string Noise(size_t size, unsigned variety = 256) {
  std::minstd_rand random;
  std::string bytes(size, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>('a' + (random() >> 8) % variety);
  return bytes;
}

} // namespace Testing
