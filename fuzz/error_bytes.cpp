// The input is the byte form of an error.

#include <vector>

#include "core/common/error.h"
#include "fuzz/support.h"
#include "tests/support/errors.h"

namespace {

// Serialize reports the size through its second argument, so the copy is made only after the call.
std::vector<uint8_t> BytesOf(const Common::Error& error) {
  uint32_t length = 0;
  const auto bytes = Common::Error::Serialize(error, length);
  return {bytes.get(), bytes.get() + length};
}

} // namespace

// The input may be malformed, so it is not compared with the output. The first reading is written,
// read and written again, and those two generations must agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Common::Error error = Common::Error::Deserialize(data, static_cast<uint32_t>(size));
  const std::vector<uint8_t> bytes = BytesOf(error);
  const Common::Error again = Common::Error::Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size()));

  Fuzzing::Require(Testing::CodesOf(again) == Testing::CodesOf(error), "every record that was written is read back");
  Fuzzing::Require(again.Message() == error.Message(), "the message survives");
  Fuzzing::Require(BytesOf(again) == bytes, "what was read back is written as the same bytes");
  return 0;
}
