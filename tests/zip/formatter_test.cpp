/*
 * Compares the ZIP records that the formatter writes with bytes spelled out by hand, and checks
 * the time and code page conversions that feed them. An entry passes through WriteLocalHeader and
 * WriteDataDescriptor; WriteCentralDirectory then lists the entries noted so far, and
 * WriteEndRecords closes the archive, so the order of the calls matters. Several tests stand right
 * at the limits where a value no longer fits its field and the ZIP64 forms begin. SplittingOutput
 * does the same for volume numbers.
 */
#include "core/file/zip/formatter.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/file/unix/time_zone.h"
#include "core/file/zip/compression_level.h"
#include "core/file/zip/record_times.h"
#include "core/file/zip/volume_requests.h"
#include "core/include/file/error_codes.h"
#include "tests/support/errors.h"
#include "tests/support/faulty_output.h"

namespace FileZ::LowLevel {
namespace {

namespace Errors = FileSystem::Errors;
using Testing::Codes;
using Testing::CodesOf;

// A 32-bit field of all ones says that the real value is in the ZIP64 field. This value itself can
// therefore not be stored plainly, and Marker - 1 is the largest that can.
constexpr int64_t Marker = 0xFFFFFFFF;

// Spells out a record apart from the structures under test.
std::string Le(uint64_t value, size_t size) { return {reinterpret_cast<const char*>(&value), size}; }
// Le copies the low bytes from memory, so it needs a little-endian host and cuts what does not
// fit: U16(0x12345) gives the bytes 45 23.
std::string U16(uint64_t value) { return Le(value, 2); }
std::string U32(uint64_t value) { return Le(value, 4); }
std::string U64(uint64_t value) { return Le(value, 8); }

// Opens a new volume at every reservation but the first.
class SplittingOutput : public Testing::FaultyOutput {
public:
  explicit SplittingOutput(uint32_t firstVolume = 0) : volume_(firstVolume) {}

  void IOCTL(void* request) override {
    // A request with another code is taken for a VolumeInfoRequest.
    if (CodeOfRequest(request) == IoctlCode::ReserveOnVolume) {
      StoreError(reservationError);
      // The bytes are empty until something is written, which is why the first reservation stays
      // on the first volume.
      volume_ += bytes.empty() ? 0 : 1;
      // The position of the new volume's first byte, from which offsets within the volume are
      // counted.
      start_ = std::ssize(bytes);
    } else {
      static_cast<VolumeInfoRequest*>(request)->volume = volume_;
      static_cast<VolumeInfoRequest*>(request)->start = start_;
    }
  }

  Common::Error reservationError;

private:
  uint32_t volume_;
  int64_t start_ = 0;
};

class FormatterTest : public testing::Test {
protected:
  // DOS times are local, so the expected bytes hold only in a fixed zone.
  FormatterTest() { SetTimeZone("UTC0"); }
  ~FormatterTest() override { SetTimeZone(nullptr); }

  static void SetTimeZone(const char* zone) {
    zone ? setenv("TZ", zone, 1) : unsetenv("TZ");
    // Makes the C library read TZ again after the change.
    tzset();
  }

  // What a step adds to the output.
  std::string Added(const Common::Error& result) {
    EXPECT_EQ(CodesOf(result), Codes{});
    // Leaves the output empty for the next step. The offsets in later records still count the
    // bytes taken out here.
    return std::exchange(output_.bytes, {});
  }

  // Takes a copy, because WriteLocalHeader fills in the entry's disk and header offset.
  std::string Header(ZipEntryInfo entry) { return Added(formatter_.WriteLocalHeader(&output_, entry)); }
  std::string Descriptor(int64_t compressed, int64_t uncompressed) {
    return Added(formatter_.WriteDataDescriptor(&output_, 0xC0FFEE, compressed, uncompressed));
  }

  Testing::FaultyOutput output_;
  ZipFormatter formatter_{CompressionLevel::Default, "windows-1252"};
};

TEST_F(FormatterTest, WritesTheRecordsOfAnEntry) {
  // 2021-03-04 05:06:07 UTC.
  const ZipEntryInfo entry{.creationTime = 1, .modificationTime = 1'614'834'367'000, .attributes = 0x21, .name = u"é"};
  // Version, flags, method and DOS time, which both headers share. Flag 8 says that the sizes
  // follow in the descriptor. 0x5264 is the year 1980 + 41, month 3, day 4; 0x28C4 is 05:06 and 4
  // units of two seconds, as 7 s round up to 8.
  const std::string common = U16(10) + U16(0x0008) + U16(8) + U32(0x526428C4);

  EXPECT_EQ(Header(entry), "PK\3\4" + common + U32(0) + U32(0) + U32(0) + U16(1) + U16(0) + "\xE9");
  EXPECT_EQ(Descriptor(5, 9), "PK\7\10" + U32(0xC0FFEE) + U32(5) + U32(9));
  // The 47 bytes of extra fields are 4 + 32 for the NTFS times and 4 + 7 for the UTF-8 name: a
  // version byte, the CRC of the encoded name, and the two bytes of "é". The unknown access time
  // is written as 0.
  EXPECT_EQ(Added(formatter_.WriteCentralDirectory(&output_)),
            "PK\1\2" + U16(10) + common + U32(0xC0FFEE) + U32(5) + U32(9) + U16(1) + U16(47) + U16(0) + U16(0) +
                U16(0) + U32(0x21) + U32(0) + "\xE9" + U16(0x000A) + U16(32) + U32(0) + U16(1) + U16(24) +
                U64(132'593'079'670'000'000) + U64(0) + U64(116'444'736'000'010'000) + U16(0x7075) + U16(7) + "\1" +
                U32(0x0BD4B551) + "é");
  // The directory has 46 + 1 + 47 = 94 bytes. It starts at 52, after a header of 31, data of 5 and
  // a descriptor of 16. The data was never written here, only reported to the descriptor, and
  // counts all the same.
  EXPECT_EQ(Added(formatter_.WriteEndRecords(&output_, "hi")),
            "PK\5\6" + U16(0) + U16(0) + U16(1) + U16(1) + U32(94) + U32(31 + 5 + 16) + U16(2) + "hi");
}

TEST_F(FormatterTest, EitherSizeFromTheMarkerUpSelectsZip64) {
  const struct {
    int64_t compressed, uncompressed;
    bool zip64;
  } cases[] = {{Marker - 1, Marker - 1, false}, {7, Marker, true}, {Marker, 7, true}, {Marker + 1, Marker + 2, true}};

  for (const auto& [compressed, uncompressed, zip64] : cases) {
    ZipFormatter formatter(CompressionLevel::Default, nullptr);
    ZipEntryInfo entry{.name = u"a"};
    Added(formatter.WriteLocalHeader(&output_, entry));
    const size_t width = zip64 ? 8 : 4;
    EXPECT_EQ(Added(formatter.WriteDataDescriptor(&output_, 1, compressed, uncompressed)),
              "PK\7\10" + U32(1) + Le(compressed, width) + Le(uncompressed, width));
    // The content of 28 bytes is three values of 8 and the disk of 4. The uncompressed size comes
    // first here, whereas the descriptor puts the compressed size first.
    const std::string field = U16(1) + U16(28) + U64(uncompressed) + U64(compressed) + U64(0) + U32(0);
    // The extra fields begin at 47, after the fixed 46 bytes and the name of one.
    EXPECT_EQ(Added(formatter.WriteCentralDirectory(&output_)).substr(47, 32) == field, zip64);
  }
}

TEST_F(FormatterTest, AnOffsetPastTheMarkerSelectsZip64) {
  Header({.name = u"a"});
  // Brings the next header to 31 + (Marker - 48) + 16 = Marker - 1, the last offset that still
  // fits, so "b" keeps the plain form.
  Descriptor(Marker - 1 - 31 - 16, 0);
  EXPECT_EQ(Header({.name = u"b"}).size(), 31u);
  EXPECT_EQ(Descriptor(0, 0).size(), 16u);

  const int64_t offset = Marker - 1 + 31 + 16;
  const std::string header = Header({.name = u"c"});
  EXPECT_EQ(header.substr(4, 2), U16(45));
  // The sizes are unknown so far: their fields hold markers, and the ZIP64 field is reserved with
  // zeros.
  EXPECT_EQ(header.substr(18), U64(~0ULL) + U16(1) + U16(32) + "c" + U16(1) + U16(28) + std::string(28, '\0'));
  // Sizes of 2 and 3 would fit in 32 bits, but the width follows the form chosen in the header: 4
  // + 4 + 8 + 8 bytes.
  EXPECT_EQ(Descriptor(2, 3).size(), 24u);

  const std::string directory = Added(formatter_.WriteCentralDirectory(&output_));
  EXPECT_THAT(directory, testing::HasSubstr(U16(0xFFFF) + U16(0) + U32(0x10) + U32(~0U) + "c" + U16(1) + U16(28) +
                                            U64(3) + U64(2) + U64(offset) + U32(0)));
  // The header of "c" has 31 + 32 = 63 bytes, then come 2 of data and 24 of descriptor.
  const int64_t start = offset + 63 + 2 + 24;
  EXPECT_EQ(Added(formatter_.WriteEndRecords(&output_, "")), "PK\6\6" + U64(44) + U16(45) + U16(45) + U32(0) + U32(0) +
                                                                 U64(3) + U64(3) + U64(directory.size()) + U64(start) +
                                                                 "PK\6\7" + U32(0) + U64(start + directory.size()) +
                                                                 U32(1) + "PK\5\6" + std::string(16, '\xFF') + U16(0));
}

TEST_F(FormatterTest, RecordsArePlacedOnTheVolumeThatTheirReservationOpens) {
  constexpr uint32_t Count = 0x10000;
  SplittingOutput output;
  for (uint32_t i = 0; i < Count; ++i) {
    ZipEntryInfo entry{.name = u"a"};
    ASSERT_FALSE(formatter_.WriteLocalHeader(&output, entry).Failed());
    // Every header but the first opens a volume, so entry i is on disk i and starts at its offset
    // 0. The central records take the next Count volumes, and the end records go on volume 2 *
    // Count.
    ASSERT_EQ(entry.disk, i);
    ASSERT_EQ(entry.headerOffset, 0);
  }
  ASSERT_FALSE(formatter_.WriteCentralDirectory(&output).Failed());
  const size_t end = output.bytes.size();
  ASSERT_FALSE(formatter_.WriteEndRecords(&output, "").Failed());

  // Skips the signature, size and versions of the ZIP64 end record. A central record has 93 bytes;
  // the extra 32 are the ZIP64 field of the last entry, whose disk 0xFFFF equals the 16-bit
  // marker.
  EXPECT_EQ(output.bytes.substr(end + 16, 60), U32(2 * Count) + U32(Count) + U64(1) + U64(Count) +
                                                   U64(93 * Count + 32) + U64(0) + "PK\6\7" + U32(2 * Count) + U64(0) +
                                                   U32(2 * Count + 1));
}

TEST_F(FormatterTest, AVolumeNumberFromTheMarkerUpSelectsZip64) {
  // The central record is on the volume after the entry's, and the end records are on the next.
  for (const uint32_t volume : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000}) {
    SplittingOutput output(volume);
    ZipFormatter formatter(CompressionLevel::Default, nullptr);
    ZipEntryInfo entry{.name = u"a"};
    formatter.WriteLocalHeader(&output, entry);
    formatter.WriteCentralDirectory(&output);
    ASSERT_FALSE(formatter.WriteEndRecords(&output, "").Failed());

    const auto holds = [&](const std::string& bytes) { return output.bytes.find(bytes) != std::string::npos; };
    EXPECT_EQ(holds(U16(1) + U16(28) + std::string(24, '\0') + U32(volume)), volume >= 0xFFFF) << volume;
    // For 0xFFFD the end records are on 0xFFFF, so they need the ZIP64 form although the entry's
    // own disk number still fits.
    EXPECT_EQ(holds("PK\6\6"), volume + 2 >= 0xFFFF) << volume;
  }
}

TEST_F(FormatterTest, AHeaderThatWasNotWrittenIsNotCounted) {
  // The code page lacks "я", so every letter becomes an escape of 6 bytes: 66,000 in all, more
  // than the 65,535 that a name length can say.
  ZipEntryInfo longEncoded{.name = std::u16string(11'000, u'я')};
  // Here the encoded name fits with 33,000 bytes, but its UTF-8 form in the extra field would take
  // 66,000.
  ZipEntryInfo longInUtf8{.name = std::u16string(33'000, u'é')};
  for (ZipEntryInfo* entry : {&longEncoded, &longInUtf8})
    EXPECT_EQ(formatter_.WriteLocalHeader(&output_, *entry).Code(), Errors::CreateFailed);
  EXPECT_EQ(formatter_.WriteEndRecords(&output_, std::string(0x10000, 'c')).Code(), Errors::CreateFailed);
  EXPECT_EQ(output_.bytes, "");
  // A refused name or comment leaves the output untouched, so the formatter can go on. The failed
  // reservation below does count as a failure of the output.
  EXPECT_FALSE(formatter_.OutputFailed());

  SplittingOutput full;
  full.reservationError = Testing::SomeError(Errors::NoSpace);
  ZipEntryInfo entry{.name = u"a"};
  EXPECT_EQ(formatter_.WriteLocalHeader(&full, entry).Code(), Errors::NoSpace);
  EXPECT_TRUE(formatter_.OutputFailed());

  EXPECT_EQ(Added(formatter_.WriteCentralDirectory(&output_)), "");
  // Zero entries, size and offset: none of the three refused headers has left a trace.
  EXPECT_EQ(Added(formatter_.WriteEndRecords(&output_, "")), "PK\5\6" + std::string(18, '\0'));
}

TEST_F(FormatterTest, DosTimesAreLocalAndStayWithinWhatDosCanSay) {
  // The sign in TZ is the reverse of the usual one, so this zone is two hours ahead of UTC.
  SetTimeZone("EAST-2");
  const std::pair<int64_t, uint32_t> cases[] = {
      {0, 0x00210000},                 // Not known: 1980-01-01 00:00:00.
      {INT64_MIN, 0x00210000},         //
      {1'614'834'367'999, 0x526438C4}, // 07:06:07 rounds up.
      {1'614'834'419'000, 0x526438DD}, // 07:06:59 does not.
      {4'354'812'000'000, 0xFF9FBF7D}, // 2108-01-01: 2107-12-31 23:59:58.
      {INT64_MAX, 0xFF9FBF7D},
  };
  for (const auto& [milliseconds, dosTime] : cases)
    EXPECT_EQ(EncodeDosDateTime(milliseconds), dosTime) << milliseconds;
  // The DOS field has steps of two seconds, so what went in as 367,999 ms past the same base comes
  // back as 368,000.
  EXPECT_EQ(DecodeDosDateTime(0x526438C4), 1'614'834'368'000);
}

// The host may change TZ while it runs, and tell nobody. Each zone is set without tzset(), one after the other, and
// a record written in it must read back as the same moment.
TEST(RecordTimesTest, EveryConversionSeesTheZoneOfTheMoment) {
  const char* const usual = std::getenv("TZ");
  // Copied, because setenv may invalidate the text that getenv points to. Later the pointer is
  // only tested for null.
  const std::string kept = usual ? usual : "";
  const struct {
    const char* zone;
    int64_t biasMinutes; // UTC minus local time.
  } cases[] = {{"UTC0", 0},        {"<+0545>-5:45", -345}, {"EST5", 300},
               {"<+14>-14", -840}, {"<-0330>3:30", 210},   {"UTC0", 0}};
  constexpr int64_t Moment = 1'614'834'368'000; // 2021-03-04 05:06:08 UTC, on an even second.
  for (const auto& [zone, biasMinutes] : cases) {
    setenv("TZ", zone, 1);
    EXPECT_EQ(GetTimeZoneBias(), biasMinutes * 60'000) << zone;
    const uint32_t dosTime = EncodeDosDateTime(Moment);
    // For "<+0545>-5:45", 05:06 UTC is minute 306, and 306 + 345 = 651 is 10:51 local time.
    const int64_t localMinutes = (Moment / 60'000 - biasMinutes) % (24 * 60);
    EXPECT_EQ(dosTime >> 5 & 0x7FF, (localMinutes / 60) << 6 | localMinutes % 60) << zone; // Hours and minutes.
    EXPECT_EQ(DecodeDosDateTime(dosTime), Moment) << zone;
  }
  usual ? setenv("TZ", kept.c_str(), 1) : unsetenv("TZ");
  tzset();
}

// Readers take the NTFS time over the DOS one. A time that a FILETIME cannot hold becomes the nearest that it can,
// as in the DOS field; 0 stays "not known", so the earliest is one millisecond after it.
TEST(RecordTimesTest, NtfsTimesStayWithinWhatAFileTimeCanSay) {
  // A FILETIME counts steps of 100 ns, so one millisecond is 10,000 of them. Exactly 1601-01-01
  // would give 0, which means "not known", and is raised to this value.
  constexpr uint64_t Earliest = 10'000;                  // 1601-01-01 00:00:00.001 UTC.
  // The largest multiple of 10,000 that a signed 64-bit number can hold.
  constexpr uint64_t Latest = 9'223'372'036'854'770'000; // 30828-09-14 02:48:05.477 UTC.
  constexpr int64_t LatestMilliseconds = 910'692'730'085'477;
  const std::pair<int64_t, uint64_t> cases[] = {
      {0, 0},
      {1, 116'444'736'000'010'000},
      {-11'644'473'599'999, Earliest},
      {-11'644'473'600'000, Earliest},
      {-30'610'224'000'000, Earliest}, // The year 1000.
      {INT64_MIN, Earliest},
      {LatestMilliseconds, Latest},
      {LatestMilliseconds + 1, Latest},
      {INT64_MAX, Latest},
  };
  for (const auto& [milliseconds, fileTime] : cases)
    EXPECT_EQ(EncodeFileTime(milliseconds), fileTime) << milliseconds;
}

TEST(CodepageConverterTest, EscapesWhatTheCodePageLacksAndStopsAtNul) {
  CodepageConverter converter("windows-1251");
  EXPECT_FALSE(converter.IsUtf8());
  EXPECT_TRUE(CodepageConverter(nullptr).IsUtf8());

  std::string encoded;
  // The length of 4 includes the NUL and the "x" after it, and the encoded text ends before both.
  EXPECT_FALSE(converter.EncodeString(encoded, std::u16string(u"я日\0x", 4)).Failed());
  EXPECT_EQ(encoded, "\xFF%U65E5");
  EXPECT_FALSE(converter.EncodeString(encoded, std::u16string(100, u'日')).Failed());
  // 100 escapes of 6 bytes. The text from the call before is replaced, not added to.
  EXPECT_EQ(encoded.size(), 600u);

  std::u16string decoded;
  EXPECT_FALSE(converter.DecodeString(std::string("\xFF!\0x", 4), decoded).Failed());
  EXPECT_EQ(decoded, u"я!");
}

} // namespace
} // namespace FileZ::LowLevel
