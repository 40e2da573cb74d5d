#pragma once

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "enterprise/common/por/view.h"

namespace Host {

// Text kept in blocks of a fixed size, so that a large text grows without copying what it holds and without
// reserving room for twice its size.
class JsonText {
public:
  void Append(char byte) {
    if (block_ == blockEnd_)
      NewBlock();
    *block_++ = byte;
  }

  void Append(std::string_view bytes) {
    if (bytes.size() <= static_cast<size_t>(blockEnd_ - block_))
      block_ = std::copy_n(bytes.data(), bytes.size(), block_);
    else
      AppendAcrossBlocks(bytes);
  }

  // Writes the blocks in order, and stops at the first that the stream does not take. False then.
  bool WriteTo(std::ostream& stream) const;

  void Clear();

private:
  static constexpr size_t BlockSize = size_t{1} << 20;

  void NewBlock();
  void AppendAcrossBlocks(std::string_view bytes);

  std::vector<std::unique_ptr<char[]>> blocks_; // Each of BlockSize bytes; the last is used up to block_.
  char* block_ = nullptr;
  char* blockEnd_ = nullptr;
};

// Appends the unit's value as one line of compact JSON, without traits. Nil is null, a GUID its text and a blob
// hexadecimal digits. A composite's properties are ordered by the bytes of their names, and of several with one
// name the last is written. An error is {"Causes", "Code", "Message", "Parameters"}, and each of its causes the
// same without the first. Texts that are not well-formed UTF-8 or UTF-16 have U+FFFD for each ill-formed part.
void WriteJson(const Por::View::Unit& unit, JsonText& text);

} // namespace Host
