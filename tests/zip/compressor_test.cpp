/*
 * Checks what the ZIP compressor hands to its output, by comparing recorded bytes and error codes.
 * Blocks made with CreateData go in through Compress or WriteRaw, are written to the output on
 * another thread, and have arrived once Finish or Stop returns. The output can hold a write back
 * or cut it short, which lets the tests look at the in-flight limit and at failures that outlast a
 * Reset.
 */
#include "core/file/zip/compressor.h"

#include <gmock/gmock.h>

#include "core/common/unix/event.h"
#include "core/include/file/error_codes.h"
#include "tests/support/failing_threads.h"
#include "tests/support/trace_log.h"
#include "tests/zip/archive_builder.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using Testing::Deflated;
using Testing::FaultyOutput;

Common::Error Compress(ZipCompressor& compressor, const std::string& bytes) {
  return compressor.Compress(compressor.CreateData(bytes.data(), bytes.size()));
}

TEST(CompressorTest, LevelsChooseHowHardToPack) {
  const std::string text = Testing::Noise(20'000, 3) + std::string(20'000, 'x');
  const std::string fastest = Deflated(text, CompressionLevel::Fastest);

  EXPECT_EQ(Deflated(text, CompressionLevel::Stored), text);
  EXPECT_GT(Deflated(text, CompressionLevel::StoredBlocks).size(), text.size());
  EXPECT_GT(Deflated(text, CompressionLevel::HuffmanOnly).size(), fastest.size());
  EXPECT_LT(Deflated(text, CompressionLevel::Highest).size(), fastest.size());
  // Last and the value after it pack like Fastest. Exactly one assertion comes out of all these
  // calls.
  EXPECT_EQ(Deflated(text, CompressionLevel::Last), fastest);
  EXPECT_EQ(Deflated(text, CompressionLevel::Last + 1), fastest);
  EXPECT_THAT(Testing::TakeAssertions(), testing::ElementsAre(testing::HasSubstr("compression_level")));
}

TEST(CompressorTest, RawBlocksKeepTheirPlaceAndStopWritesWhatIsQueued) {
  const std::string noise = Testing::Noise(300'000);
  FaultyOutput alone;
  // The compressor is a temporary, so it is already destroyed when alone.bytes is read. Neither
  // run calls Finish, so both lack the end of the stream and can be compared.
  Compress(*CreateZipCompressor(&alone, CompressionLevel::Default), noise);
  ASSERT_GT(alone.bytes.size(), noise.size() / 2);

  FaultyOutput output;
  const auto compressor = CreateZipCompressor(&output, CompressionLevel::Default);
  compressor->WriteRaw(compressor->CreateData("<", 1));
  Compress(*compressor, noise);
  compressor->WriteRaw(compressor->CreateData(">", 1));
  EXPECT_FALSE(compressor->Stop().Failed());
  EXPECT_TRUE(output.bytes == '<' + alone.bytes + '>');
}

TEST(CompressorTest, ABlockAboveTheLimitGoesThroughAlone) {
  // Notes whether the second block was accepted while the first was still in flight.
  struct Output : FaultyOutput {
    // The wait is over once the test offers "y". Wait(0) then only polls whether that call has
    // already returned.
    void Write(const void* buffer, size_t size, size_t* written) override {
      if (writes == 0) {
        secondOffered.Wait();
        overtaken = secondAccepted.Wait(0);
      }
      FaultyOutput::Write(buffer, size, written);
    }
    Common::Event secondOffered{true, false};
    Common::Event secondAccepted{true, false};
    bool overtaken = false;
  } output;
  const std::string large(ZipCompressor::InFlightLimit + 1, 'x');

  const auto compressor = CreateZipCompressor(&output, CompressionLevel::Stored);
  Compress(*compressor, large);
  // Must come before the second Compress, which is expected to block until the first write is
  // done. Set after it, both threads would wait for each other.
  output.secondOffered.Set();
  Compress(*compressor, "y");
  output.secondAccepted.Set();
  EXPECT_FALSE(compressor->Finish().Failed());
  EXPECT_FALSE(output.overtaken);
  EXPECT_TRUE(output.bytes == large + 'y');
}

TEST(CompressorTest, AShortWriteFailsItForGood) {
  FaultyOutput output;
  // Write 0 takes half of its bytes, so "ab" of "abcd" arrives, and nothing may follow it.
  output.failingWrite = 0;
  const auto compressor = CreateZipCompressor(&output, CompressionLevel::Stored);
  Compress(*compressor, "abcd");

  EXPECT_EQ(compressor->Finish().Code(), Errors::NoSpace);
  EXPECT_EQ(compressor->Reset().Code(), Errors::NoSpace);
  EXPECT_EQ(Compress(*compressor, "more").Code(), Errors::NoSpace);
  EXPECT_EQ(compressor->Stop().Code(), Errors::NoSpace);
  EXPECT_EQ(output.bytes, "ab");
}

TEST(CompressorTest, WithoutThreadsTheArchiveFailsInsteadOfWaiting) {
  FaultyOutput output;
  const Testing::FailingThreads failing;
  EXPECT_EQ(Testing::WriteArchive(output, {{"a", "text"}}, CompressionLevel::Default).Code(), Errors::OutOfMemory);
  // Each also accepts an empty list, so the number of assertions is left open.
  EXPECT_THAT(Testing::TakeAssertions(), testing::Each(testing::HasSubstr("pthread_create failed")));
}

} // namespace
} // namespace FileZ
