/*
 * Unpacks entries that sit inside a larger file and compares the bytes and the final error code.
 * Open places the data at offset 3 and ReadInSteps pulls it out in pieces of a given size until an
 * error ends the loop, with EndOfData as the regular end. Stored and deflated data take the same
 * path.
 */
#include "core/file/zip/input/decompressor.h"

#include <gtest/gtest.h>

#include "core/file/zip/records.h"
#include "core/include/file/error_codes.h"
#include "tests/zip/archive_builder.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using LowLevel::DeflatedMethod;
using LowLevel::StoredMethod;

class DecompressorTest : public testing::Test {
protected:
  struct Outcome {
    std::string bytes;
    uint32_t code = 0;
    bool operator==(const Outcome&) const = default;
  };

  // The entry follows three other bytes, and claims `missing` more than the file has.
  void Open(const std::string& data, uint16_t method, size_t missing = 0) {
    source_ = Testing::FileOf("..." + data);
    decompressor_ = CreateZipDecompressor(source_.get(), 3, 3 + data.size() + missing, method, &mutex_);
  }

  // Up to the first error.
  Outcome ReadInSteps(size_t step) {
    Outcome outcome;
    for (std::string buffer(step, '\0'); outcome.code == 0;) {
      size_t count = 0;
      outcome.code = decompressor_->Unzip(step, &count, buffer.data()).Code();
      // The end is reported by a call of its own: the last bytes come without an error, and the
      // next call gives EndOfData with a count of 0.
      EXPECT_FALSE(outcome.code == Errors::EndOfData && count != 0);
      outcome.bytes.append(buffer, 0, count);
    }
    return outcome;
  }

  // Declared first and so destroyed last, because the decompressor holds pointers to both the
  // mutex and the source.
  Common::Mutex mutex_;
  std::unique_ptr<ri_file> source_;
  std::unique_ptr<ZipDecompressor> decompressor_;
};

TEST_F(DecompressorTest, DeliversEveryByteAndAgainAfterReset) {
  // 8193 bytes in steps of 8192 leave a single byte for the second read.
  for (const std::string& text : {std::string(), std::string(8193, 'x'), Testing::Noise(30'000)}) {
    const std::string deflated = Testing::Deflated(text, CompressionLevel::Highest);
    const std::pair<std::string, uint16_t> entries[] = {
        {text, StoredMethod}, {deflated, DeflatedMethod}, {deflated + "bytes after the stream", DeflatedMethod}};
    for (const auto& [data, method] : entries) {
      Open(data, method);
      for (const size_t step : {7, 8192, 100'000}) {
        EXPECT_TRUE((ReadInSteps(step) == Outcome{text, Errors::EndOfData})) << text.size() << " by " << step;
        // The next step size reads through the same decompressor, so Reset has to lead back to the
        // first byte.
        EXPECT_FALSE(decompressor_->Reset().Failed());
      }
    }
  }
}

TEST_F(DecompressorTest, DataThatIsDamagedOrStopsEarlyIsCorrupted) {
  const std::string deflated = Testing::Deflated(Testing::Noise(1000, 5), CompressionLevel::Default);
  const std::string cut = deflated.substr(0, deflated.size() - 1);
  const std::tuple<std::string, uint16_t, size_t> cases[] = {{cut, DeflatedMethod, 0},
                                                             {cut, DeflatedMethod, 1},
                                                             {"", DeflatedMethod, 0},
                                                             {"\7 is no type of block", DeflatedMethod, 0},
                                                             {"text", StoredMethod, 1}};
  for (const auto& [data, method, missing] : cases) {
    // Stored "text" claims 5 bytes and has 4. A step of 4 gets them whole before the error, while
    // 5000 meets the gap in its first read.
    for (const size_t step : {4, 5000}) {
      Open(data, method, missing);
      EXPECT_EQ(ReadInSteps(step).code, Errors::Corrupted);
    }
  }
}

} // namespace
} // namespace FileZ
