/*
 * Checks the writer that cuts one stream into numbered volumes and gives the last one the .zip
 * name. The tests write bytes, put requests to the writer, flush it, and then compare the codes it
 * reports and the files left on disk. Flush is what completes an archive; one that failed or was
 * dropped before it must leave no file behind. The callback tests cover the questions asked about
 * media and at the end, and how the answers steer or stop the writing.
 */
#include "core/file/zip/archive_writer.h"

#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/file/zip/archive_reader.h"
#include "core/file/zip/volume_names.h"
#include "tests/zip/volume_fixture.h"

namespace {

using namespace FileZ;
using namespace Testing;
using Answer = ArchiveCallback::Answer;
using Kind = ArchiveCallback::Kind;
using testing::ElementsAre;
using testing::HasSubstr;
namespace Errors = FileSystem::Errors;

using ArchiveWriterTest = VolumeFixture;

void Put(o_file& file, std::string_view bytes) { file.Write(bytes.data(), bytes.size()); }

// Volume, start and size.
using Volume = std::tuple<uint32_t, int64_t, int64_t>;
// Without a question, the answer is about the volume being written.
Volume Locate(o_file& writer, const VolumeInfoRequest& question = {}) {
  const VolumeInfoRequest answer = Ask(writer, question);
  return {answer.volume, answer.start, answer.size};
}

TEST(VolumeNamesTest, NumberFromOneInAtLeastTwoDigits) {
  const VolumeNames names(u"logs.2026.tmp");
  EXPECT_EQ(names.Volume(0), u"logs.2026.z01");
  EXPECT_EQ(names.Volume(100), u"logs.2026.z101");
  EXPECT_EQ(names.LastVolume(), u"logs.2026.zip");
  EXPECT_EQ(VolumeNames(u"logs").LastVolume(), u"logs.zip");

  // Of the ten digits only the last nine are split off, so the first 0 stays in the name. The
  // series number follows it, counted from one: index 1 gives logs02.
  const auto series = VolumeNames::SplitOffNumber(u"logs0123456789.zip");
  EXPECT_EQ(series.Prefix(), u"123456789");
  EXPECT_EQ(series.Volume(0, 1), u"logs02.z01");
  EXPECT_EQ(series.LastVolume(2), u"logs03.zip");
}

TEST_F(ArchiveWriterTest, FlushReplacesTheOldArchiveAndEndsWriting) {
  WriteFile(temp / "a.zip", "old");
  WriteFile(temp / "a.z01", "stale volume");
  auto writer = MakeWriter();
  Put(*writer, "new");
  Ask(*writer, IoctlRequest{IoctlCode::Dismount});
  writer->Flush();
  // A second flush must change nothing and report nothing.
  writer->Flush();
  EXPECT_EQ(Ask<VolumeCountRequest>(*writer).count, 1U);
  EXPECT_EQ(TakeCodes(*writer), Codes{});

  // Writing after the flush is refused, and the finished archive keeps its content.
  Put(*writer, "late");
  EXPECT_EQ(TakeCodes(*writer), Codes{Errors::OpenFailed});
  writer.reset();
  EXPECT_EQ(OnDisk(), (Files{{"a.zip", "new"}}));
}

TEST_F(ArchiveWriterTest, StreamLongerThanTheCacheIsCutAtTheLimitAndReadsBack) {
  constexpr size_t Limit = 3 << 20;
  // Exactly three full volumes, so the last one is full too and no empty one may follow it.
  const std::string stream = Noise(3 * Limit);
  const auto writer = MakeWriter({.maxVolumeSize = Limit});
  Put(*writer, stream);
  writer->Flush();
  EXPECT_EQ(TakeCodes(*writer), Codes{});
  // A plain comparison keeps megabytes of noise out of the failure message.
  EXPECT_TRUE(OnDisk() == (Files{{"a.z01", stream.substr(0, Limit)},
                                 {"a.z02", stream.substr(Limit, Limit)},
                                 {"a.zip", stream.substr(2 * Limit)}}));

  Common::Error error;
  const auto reader = CreateMultiFileZipArchiveReader(dir, u"a.zip", error);
  ASSERT_NE(reader, nullptr);
  std::string bytes(reader->GetSize(), '\0');
  reader->Read(bytes.data(), bytes.size());
  EXPECT_TRUE(bytes == stream);
}

TEST_F(ArchiveWriterTest, ReservationOpensAVolumeAndQueriesTellWhereBytesLie) {
  const auto writer = MakeWriter({.maxVolumeSize = 100});
  EXPECT_EQ(Ask<VolumeCountRequest>(*writer).count, 1U);
  // More than any volume can hold, so no new volume is opened: the bytes that follow still go to
  // volume 0.
  Ask(*writer, ReserveOnVolumeRequest{.size = 101});
  Put(*writer, Noise(90));
  // 90 + 10 just fits the limit of 100, so the volume stays. The 11 asked for further down do not
  // fit and open the next one, although it has no bytes yet.
  Ask(*writer, ReserveOnVolumeRequest{.size = 10});
  EXPECT_EQ(Locate(*writer), Volume(0, 0, 90));

  Ask(*writer, ReserveOnVolumeRequest{.size = 11});
  EXPECT_EQ(Locate(*writer), Volume(1, 90, 0));
  Put(*writer, Noise(20));
  // A position on a boundary belongs to the volume that ends there: 90 is still in volume 0 and 91
  // is in volume 1, which reaches to 110.
  EXPECT_EQ(Locate(*writer, {.position = 90}), Volume(0, 0, 90));
  EXPECT_EQ(Locate(*writer, {.position = 91}), Volume(1, 90, 20));
  EXPECT_EQ(Locate(*writer, {.position = 111}), Volume(VolumeInfoRequest::NoVolume, 0, 0));
  EXPECT_EQ(Locate(*writer, {.volume = 1}), Volume(1, 90, 20));
  const auto bounds = Ask<VolumeBoundsRequest>(*writer);
  EXPECT_EQ(std::pair(bounds.start, bounds.size), std::pair(90L, 20L));

  // A bad question loses no byte, so it does not fail the archive.
  EXPECT_EQ(Locate(*writer, {.volume = 2}), Volume(2, -1, -1));
  EXPECT_EQ(TakeCodes(*writer), Codes{Errors::NotSupported});
  EXPECT_THAT(TakeAssertions(), ElementsAre(HasSubstr("realArg.VolumeNumber < VolumesSizes.size()")));
  writer->Flush();
  EXPECT_EQ(Ask<VolumeCountRequest>(*writer).count, 2U);
}

TEST_F(ArchiveWriterTest, FailureInARequestOutlivesTheDroppedError) {
  auto writer = MakeWriter();
  Put(*writer, "lost");
  // Counted from zero, so one operation succeeds before the failure.
  disk.failingOperation = 1;
  Ask(*writer, ReserveOnVolumeRequest{.size = 30});
  EXPECT_EQ(TakeCodes(*writer), Codes{FaultyDisk::InjectedCode});
  // Taking the codes clears them from the writer, yet the failure must come back with each later
  // write and flush, because bytes are already lost.
  Put(*writer, "more");
  EXPECT_EQ(TakeCodes(*writer), Codes{FaultyDisk::InjectedCode});
  for (int flush = 0; flush < 2; ++flush) {
    writer->Flush();
    EXPECT_EQ(TakeCodes(*writer), Codes{FaultyDisk::InjectedCode});
  }
  writer.reset();
  EXPECT_EQ(OnDisk(), Files{});
}

TEST_F(ArchiveWriterTest, CallbackIsAskedForMediaOnlyAndToldTheEnd) {
  const auto requests = [&](const backupmedia::VolumeWriterOptions& options) {
    std::string log;
    // Keeps the kinds of request in order, with the total size and the name of the last volume at
    // the end.
    const auto writer = MakeWriter(options, [&](ArchiveCallback& request) {
      if (request.kind == Kind::NewVolume)
        log += "medium, ";
      else
        log += std::to_string(request.totalSize) + " in " + Common::ToUtf8(request.volumeName);
    });
    Put(*writer, Noise(25));
    writer->Flush();
    return log;
  };
  // Reaching the size limit twice asks for nothing: the one request is for the first medium, and
  // firstMediumReady saves even that.
  EXPECT_EQ(requests({.maxVolumeSize = 10}), "medium, 25 in a.zip");
  EXPECT_EQ(requests({.firstMediumReady = true, .maxVolumeSize = 10}), "25 in a.zip");
  // Now the disk itself refuses more than 10 bytes in a file, so 25 bytes need three media.
  disk.maxFileSize = 10;
  EXPECT_EQ(requests({}), "medium, medium, medium, 25 in a.zip");
}

TEST_F(ArchiveWriterTest, CallbackCanFailTheArchive) {
  constexpr uint32_t Own = 0x7E570002;
  // An error given with Cancel replaces the Cancelled code, and with Continue it still fails a new
  // volume. It is ignored with an answer outside the known ones, and with Continue at the end.
  const struct {
    Kind kind;
    Answer answer;
    uint32_t error;
    Codes expected;
  } cases[] = {
      {Kind::NewVolume, Answer::Cancel, 0, {Errors::Cancelled}},
      {Kind::NewVolume, Answer::Cancel, Own, {Own}},
      {Kind::NewVolume, Answer::Continue, Own, {Own}},
      {Kind::NewVolume, Answer::Format, Own, {Errors::NotSupported}},
      {Kind::NewVolume, Answer{7}, Own, {}},
      {Kind::Finished, Answer::Cancel, 0, {Errors::Cancelled}},
      {Kind::Finished, Answer::Continue, Own, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    StartOver();
    auto writer = MakeWriter({.maxVolumeSize = 2}, [&](ArchiveCallback& request) {
      if (request.kind == test.kind) {
        request.answer = test.answer;
        request.error = SomeError(test.error);
      }
    });
    Put(*writer, "abc");
    writer->Flush();
    EXPECT_EQ(TakeCodes(*writer), test.expected);
    writer.reset();
    // With two bytes to a volume, "abc" becomes ab and c; a failed archive leaves neither.
    EXPECT_EQ(OnDisk(), (test.expected.empty() ? Files{{"a.z01", "ab"}, {"a.zip", "c"}} : Files{}));
  }
}

TEST_F(ArchiveWriterTest, CallbackThatThrowsFailsTheArchive) {
  for (const Kind kind : {Kind::NewVolume, Kind::Finished}) {
    auto writer = MakeWriter({}, [&](ArchiveCallback& request) {
      // The exception must not pass through the writer's calls, where it would end the test; it
      // has to arrive as WriteFailed.
      if (request.kind == kind)
        throw std::runtime_error("");
    });
    Put(*writer, "abc");
    writer->Flush();
    EXPECT_EQ(TakeCodes(*writer), Codes{Errors::WriteFailed});
    writer.reset();
    EXPECT_EQ(OnDisk(), Files{});
  }
}

TEST_F(ArchiveWriterTest, ReplyPathRedirectsLaterVolumesAndAbandoningRemovesThemEverywhere) {
  for (const bool finish : {true, false}) {
    StartOver();
    std::filesystem::create_directory(temp / "next");
    disk.maxFileSize = 2;
    int media = 0;
    auto writer = MakeWriter({}, [&](ArchiveCallback& request) {
      // Only the second request redirects. The third volume stays in the new place without being
      // told again, and the numbering goes on, so cd lands in b.z02.
      if (request.kind == Kind::NewVolume && ++media == 2)
        request.replyPath = u"next/b.zip";
    });
    Put(*writer, "abcde");
    // The limit of two bytes shows only when the disk refuses more, so the bytes have been written
    // out before any flush.
    EXPECT_EQ(Ask<VolumeCountRequest>(*writer).count, 3U);
    // Without the flush, destroying the writer has to remove the volumes from both directories.
    if (finish)
      writer->Flush();
    writer.reset();
    EXPECT_EQ(OnDisk(), (finish ? Files{{"a.z01", "ab"}, {"next/b.z02", "cd"}, {"next/b.zip", "e"}} : Files{}));
  }
}

TEST_F(ArchiveWriterTest, UnusablePlaceIsAnError) {
  Common::Error error;
  EXPECT_EQ(CreateMultiFileZipArchiveWriter(nullptr, u"a.zip", nullptr, {}, error), nullptr);
  EXPECT_EQ(CodesOf(error), Codes{Errors::OpenFailed});
  EXPECT_THAT(TakeAssertions(), ElementsAre(HasSubstr("Filespace.get()")));

  // A bad name still gives a writer; the error is reported once it is flushed.
  const auto flush = [&](const char16_t* name) {
    const auto writer = CreateMultiFileZipArchiveWriter(&dir, name, nullptr, {}, error);
    writer->Flush();
    return TakeCodes(*writer);
  };
  EXPECT_THAT(flush(u"missing/a.zip"), ElementsAre(Errors::NotFound, Common::Errors::Posix));
  std::filesystem::create_directory(temp / "stale.z01");
  EXPECT_THAT(flush(u"stale.zip"), ElementsAre(Errors::CreateFailed, Common::Errors::Posix));
  // The final name is taken by a directory, so writing succeeds and only the closing rename fails.
  std::filesystem::create_directory(temp / "taken.zip");
  EXPECT_THAT(flush(u"taken.zip"), ElementsAre(Errors::RenameFailed, Common::Errors::Posix));
  EXPECT_EQ(OnDisk(), Files{});
}

} // namespace
