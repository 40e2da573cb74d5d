#pragma once

namespace Common {

class NonCopyable {
public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

protected:
  constexpr NonCopyable() = default;
  ~NonCopyable() = default;
};

} // namespace Common
