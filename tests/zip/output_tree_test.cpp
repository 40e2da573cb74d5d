#include "core/file/zip/output_tree.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "core/include/file/error_codes.h"
#include "tests/support/trace_log.h"
#include "tests/zip/archive_builder.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using testing::ElementsAre;
using Testing::FaultyOutput;
using Testing::FileTree;
using testing::HasSubstr;
using Testing::Judge;
using testing::Not;

class OutputTreeTest : public testing::Test {
protected:
  // Reuses one path, so an archive has to be examined before the next one is saved.
  std::filesystem::path Save(const std::string& archive) {
    Testing::WriteFile(directory_ / "a.zip", archive);
    return directory_ / "a.zip";
  }

  // Every root made here writes to the same output_, so a test that needs fresh counters or
  // several failures in turn declares its own output.
  std::unique_ptr<ZippedODirectory> CreateRoot(uint32_t level = CompressionLevel::Default) {
    return CreateZippedODirectory(&output_, level, "", nullptr);
  }

  // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
  static void AddFile(ZippedODirectory& directory, const char16_t* name, const std::string& content) {
    const auto file = directory.CreateFile({.name = name});
    ASSERT_TRUE(file);
    file->Write(content.data(), content.size());
    file->Flush();
    EXPECT_FALSE(file->Failed());
  }

  Testing::TemporaryDirectory directory_;
  FaultyOutput output_;
};

TEST_F(OutputTreeTest, OtherToolsExtractWhatWasWritten) {
  const FileTree tree = Testing::MixedTree();
  for (const uint32_t level : {CompressionLevel::Stored, CompressionLevel::StoredBlocks, CompressionLevel::Default,
                               CompressionLevel::Highest, CompressionLevel::HuffmanOnly}) {
    const auto archive = Save(Testing::ArchiveOf(tree, level, "A comment"));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole file contents; the level
    // and judge are enough to find the case.
    for (const Judge judge : Testing::AllJudges)
      EXPECT_TRUE(Extract(judge, archive) == tree) << "level " << level << ", judge " << static_cast<int>(judge);
  }
}

// Not for unzip: once it has used a Unicode path field, it takes the entry's data descriptor for one of the long form,
// and the next record for an overlap.
TEST_F(OutputTreeTest, ANameSurvivesACodePageThatLacksIt) {
  // Code page 437 has é but not 日, so the name field alone cannot carry this name.
  const FileTree tree{{"é日.txt", "text"}};
  EXPECT_EQ(Extract(Judge::SevenZip, Save(Testing::ArchiveOf(tree, CompressionLevel::Default, "", "cp437"))), tree);
}

// The name field gives an unpaired surrogate as the code page's escape. The Unicode path field, which readers prefer,
// could only hold it as bytes that are not UTF-8, and then name something else: it is left out.
TEST_F(OutputTreeTest, ANameWithALoneSurrogateIsTheSameToEveryReader) {
  const auto root = CreateRoot();
  AddFile(*root, u"lone\xD800x.txt", "a");
  AddFile(*root, u"\u00E9\U0001F4BE.txt", "b");
  root->Flush();
  const auto archive = Save(output_.bytes);
  const FileTree tree{{"lone%UD800x.txt", "a"}, {"\u00E9\U0001F4BE.txt", "b"}};
  for (const Judge judge : Testing::AllJudges)
    EXPECT_EQ(Extract(judge, archive), tree) << "judge " << static_cast<int>(judge);
  const Testing::ProcessResult listing = Testing::RunProcess({"7z", "l", "-slt", archive});
  EXPECT_THAT(listing.out, Not(HasSubstr("Extra_ERROR")));
  // 7z lists an entry's extra fields by short names, and "up" is the Unicode path. Only the second
  // entry can supply it here.
  EXPECT_THAT(listing.out, HasSubstr("NTFS up")) << "a well-formed name keeps its field";
}

TEST_F(OutputTreeTest, TimesBeyondWhatTheRecordsHoldReadAsTheNearestThatTheyDo) {
  const auto root = CreateRoot();
  // Times are milliseconds since 1970. Both entries are named "a", which the writer accepts, so
  // the listing shows each with its own times.
  for (const int64_t time : {INT64_MAX, int64_t{-30'610'224'000'000}}) { // And the year 1000.
    const auto file = root->CreateFile({.name = u"a", .creationTime = time, .modificationTime = time});
    ASSERT_TRUE(file);
    file->Flush();
  }
  root->Flush();
  const std::string listing = Testing::RunProcess({"7z", "l", "-slt", Save(output_.bytes)}).out;
  // The largest signed 64-bit count of 100 ns ticks since 1601, cut to whole milliseconds. The
  // lower bound below is one millisecond into 1601, not its very start.
  EXPECT_THAT(listing, HasSubstr("Modified = 30828-09-14 02:48:05.4770000\nCreated = 30828-09-14 02:48:05.4770000\n"));
  EXPECT_THAT(listing, HasSubstr("Modified = 1601-01-01 00:00:00.0010000\nCreated = 1601-01-01 00:00:00.0010000\n"));
}

TEST_F(OutputTreeTest, WritesOfAnySizeAddUp) {
  const std::string noise = Testing::Noise(12 << 20);
  const auto root = CreateRoot(CompressionLevel::StoredBlocks);
  const auto file = root->CreateFile({.name = u"a"});
  size_t done = 0;
  // Sizes 0 to 599, the empty write included, add up to 179,700 bytes. The post-increment adds the
  // size just written; the remaining 12,403,212 bytes then go in a single call.
  for (size_t size = 0; size < 600; done += size++)
    file->Write(noise.data() + done, size);
  file->Write(noise.data() + done, noise.size() - done);
  file->Flush();
  root->Flush();

  EXPECT_FALSE(file->Failed() || root->Failed());
  EXPECT_TRUE(Extract(Judge::Unzip, Save(output_.bytes)).at("a") == noise);
}

TEST_F(OutputTreeTest, DirectoriesPutTheirNameInFrontAndMayOutliveTheRoot) {
  auto root = CreateRoot();
  const auto logs = root->CreateDir({.name = u"/logs/"});
  // Created through logs, so the stored name becomes "logs/old/"; the leading '/' of "/logs/" is
  // already gone.
  const auto old = logs->CreateDir({.name = u"old/"});
  AddFile(*old, u"a.txt", "a");
  AddFile(*logs, u"b.txt", "b");
  AddFile(*root, u"/c.txt", "c");
  root->Flush();
  root.reset();

  EXPECT_EQ(Extract(Judge::Unzip, Save(output_.bytes)),
            (FileTree{{"logs/", ""}, {"logs/old/", ""}, {"logs/old/a.txt", "a"}, {"logs/b.txt", "b"}, {"c.txt", "c"}}));
  // The subdirectory is still a valid object without its root, but flushing it yields an error and
  // exactly one assertion.
  logs->Flush();
  EXPECT_EQ(logs->LastError().Code(), Errors::NotSupported);
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(HasSubstr("false")));
}

TEST_F(OutputTreeTest, AFailureAtAnyWriteFailsTheArchiveAndLeavesItUnflushed) {
  const FileTree tree{{"a/", ""}, {"a/b", Testing::Noise(70'000)}, {"c", ""}, {"d", "text"}};
  for (const uint32_t level : {CompressionLevel::Stored, CompressionLevel::Fastest}) {
    // A run without failures counts the writes, so the loop below can fail each one in turn, from
    // the first header to the end of the archive.
    FaultyOutput sound;
    ASSERT_FALSE(Testing::WriteArchive(sound, tree, level).Failed());
    EXPECT_EQ(sound.flushes, 1u);

    for (size_t write = 0; write < sound.writes; ++write) {
      for (const uint32_t code : {Errors::NoSpace, Errors::WriteFailed}) {
        FaultyOutput output;
        output.failingWrite = write;
        // For NoSpace the output fails without giving an error of its own, so the writer has to
        // supply that code. Any other error must come through unchanged.
        output.writeError = code == Errors::NoSpace ? Common::SuccessError : Testing::SomeError(code);
        EXPECT_EQ(Testing::WriteArchive(output, tree, level).Code(), code) << "write " << write;
        EXPECT_EQ(output.flushes, 0u);
      }
    }
  }
  // Here every write succeeds and only the closing flush fails, which must still fail the archive.
  output_.flushError = Testing::SomeError(Errors::RenameFailed);
  EXPECT_EQ(Testing::WriteArchive(output_, tree, CompressionLevel::Default).Code(), Errors::RenameFailed);
}

TEST_F(OutputTreeTest, WhatTheOutputThrowsOnEitherThreadFailsTheArchive) {
  // A thrown error keeps its code, running out of memory has its own, and an exception of another
  // kind counts as a failed write.
  const std::pair<std::exception_ptr, uint32_t> cases[] = {
      {std::make_exception_ptr(Testing::SomeError(Errors::Cancelled)), Errors::Cancelled},
      {std::make_exception_ptr(std::bad_alloc()), Errors::OutOfMemory},
      {std::make_exception_ptr(std::runtime_error("")), Errors::WriteFailed}};
  for (const auto& [exception, code] : cases) {
    for (const size_t write : {0, 1}) { // The header, and the data.
      FaultyOutput output;
      output.failingWrite = write;
      output.writeException = exception;
      EXPECT_EQ(Testing::WriteArchive(output, {{"a", "text"}}, CompressionLevel::Stored).Code(), code);
      EXPECT_EQ(output.flushes, 0u);
    }
  }
}

TEST_F(OutputTreeTest, AnEntryLearnsOfItsLostDataOrDescriptor) {
  // With one stored entry, write 0 is the header, 1 the data and 2 the descriptor.
  for (const size_t write : {1, 2}) {
    FaultyOutput output;
    output.failingWrite = write;
    const auto root = CreateZippedODirectory(&output, CompressionLevel::Stored, "", nullptr);
    const auto file = root->CreateFile({.name = u"a"});
    file->Write("text", 4);
    file->Flush();
    EXPECT_EQ(file->TakeLastError().Code(), Errors::NoSpace);
    // Taking the error from the file does not revive the archive: the root refuses further entries
    // and reports the same cause.
    EXPECT_FALSE(root->CreateFile({.name = u"b"}));
    EXPECT_EQ(root->LastError().Code(), Errors::NoSpace);
  }

  // More than can be in flight, so the Write itself must meet the failure. No later one may wipe it.
  output_.failingWrite = 1;
  // The root is a temporary that is gone after this statement, so the file also has to work
  // without it.
  const auto file = CreateRoot(CompressionLevel::Stored)->CreateFile({.name = u"a"});
  const std::string large(11 << 20, 'x');
  file->Write(large.data(), large.size());
  EXPECT_EQ(file->TakeLastError().Code(), Errors::NoSpace);
  // The error was just taken, yet the next write must report it again, since the lost data cannot
  // be recovered.
  file->Write("x", 1);
  EXPECT_EQ(file->TakeLastError().Code(), Errors::NoSpace);
}

TEST_F(OutputTreeTest, CallsOutOfOrderAndRefusedNamesLeaveTheArchiveWhole) {
  const auto root = CreateRoot();
  const auto file = root->CreateFile({.name = u"a"});
  file->Write("one ", 4);
  EXPECT_FALSE(root->CreateFile({.name = u"second"}));
  EXPECT_FALSE(root->CreateDir({.name = u"directory/"}));
  root->Flush();
  EXPECT_TRUE(root->Failed());
  // Continues the entry begun with "one ". The refusals in between are recorded on the root, so
  // the file itself has not failed.
  file->Write("two", 3);
  file->Flush();
  EXPECT_FALSE(file->Failed());

  // 65,536 characters, one more than the 16-bit name length of a zip header can express.
  EXPECT_FALSE(root->CreateFile({.name = std::u16string(0x10000, u'n')}));
  EXPECT_EQ(root->LastError().Code(), Errors::CreateFailed);

  const auto next = root->CreateFile({.name = u"b"});
  // The first file is finished while the second is open. Its late calls must fail without adding
  // bytes to "b", which the final comparison expects to be empty.
  file->Flush();
  EXPECT_TRUE(file->TakeLastError().Failed());
  file->Write("late", 4);
  EXPECT_TRUE(file->Failed());
  next->Flush();
  root->Flush();
  root->Flush();
  EXPECT_FALSE(root->Failed());
  EXPECT_FALSE(root->CreateFile({.name = u"late"}));

  // The count is exact, so a misuse that starts or stops asserting shows up here.
  EXPECT_EQ(Testing::TakeAssertions().size(), 7u);
  EXPECT_EQ(output_.bytes, Testing::ArchiveOf({{"a", "one two"}, {"b", ""}}, CompressionLevel::Default));
}

// Only one leading '/' is dropped, and a name is cut at U+0000, so these would leave an entry without a name, for which
// a reader refuses the whole archive. Such a name is refused like one that cannot be converted, and costs only itself.
TEST_F(OutputTreeTest, ANameThatComesToNothingIsRefused) {
  const auto root = CreateRoot();
  const auto kept = root->CreateDir({.name = u"./"});
  const auto slash = root->CreateDir({.name = u"//"});
  ASSERT_TRUE(kept && slash);

  // The explicit length 2 keeps the U+0000 in the string, where a plain literal would end at it.
  // "/\0" first loses its slash and is then cut to nothing. The last case shows that a
  // subdirectory refuses an empty name too.
  const struct {
    ZippedODirectory& directory;
    std::u16string name;
  } refused[] = {{*root, u""}, {*root, u"/"}, {*root, {u"\0a", 2}}, {*root, {u"/\0", 2}}, {*slash, u""}};
  for (const auto& [directory, name] : refused) {
    SCOPED_TRACE(Common::ToUtf8(name));
    EXPECT_FALSE(directory.CreateFile({.name = name}));
    // Taking the error clears it, so the check after CreateDir cannot pass on what CreateFile left
    // behind.
    EXPECT_EQ(directory.TakeLastError().Code(), Errors::CreateFailed);
    EXPECT_FALSE(directory.CreateDir({.name = name}));
    EXPECT_EQ(directory.TakeLastError().Code(), Errors::CreateFailed);
  }
  AddFile(*root, u"a", "text");
  root->Flush();
  EXPECT_FALSE(root->Failed());
  EXPECT_EQ(output_.bytes, Testing::ArchiveOf({{"./", ""}, {"//", ""}, {"a", "text"}}, CompressionLevel::Default));
}

TEST_F(OutputTreeTest, AnUnknownCodePageGivesNoTree) {
  Common::Error error;
  // There is no tree to ask for its last error, so the reason comes back through the pointer.
  EXPECT_FALSE(CreateZippedODirectory(&output_, CompressionLevel::Default, "", "no-such-page", &error));
  EXPECT_EQ(error.Code(), Errors::NotFound);
}

} // namespace
} // namespace FileZ
