#pragma once

#include <memory>
#include <string>

#include "core/common/error.h"

struct UConverter;

namespace FileZ::LowLevel {

// Converts the entry names of one archive to and from its code page. One thread uses it at a time.
class CodepageConverter {
public:
  // Null stands for the code page that the host names for its language. Throws when it cannot be opened.
  explicit CodepageConverter(const char* codePage);

  bool IsUtf8() const;

  // Both stop at a NUL, and leave `out` as it was when they fail. A UTF-16 unit that the code page lacks is encoded
  // as "%U" and four hexadecimal digits.
  Common::Error EncodeString(std::string& out, const std::u16string& in);
  Common::Error DecodeString(const std::string& in, std::u16string& out);

private:
  std::unique_ptr<UConverter, void (*)(UConverter*)> handle_;
};

} // namespace FileZ::LowLevel
