#include <gmock/gmock.h>

#include "core/common/error_parameters.h"
#include "core/common/localized_text.h"
#include "tests/support/errors.h"

namespace {

using namespace std::string_literals;
using Common::Error;
using Testing::Codes;
using Testing::CodesOf;
using Testing::SomeError;

constexpr Common::SourceFile Source{"dir/file", 0x1122334455667700};
constexpr Common::ParameterKind<const char*, const char16_t*, uint64_t> MixedKind{"narrow,wide,number,$module"};

std::string ToBytes(const Error& error) {
  uint32_t length = 0;
  const auto bytes = Error::Serialize(error, length);
  return {reinterpret_cast<const char*>(bytes.get()), length};
}

// From a block of the exact size, so that a sanitizer sees any read beyond it.
Error FromBytes(std::string_view bytes) {
  const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
  return Error::Deserialize(exact.data(), static_cast<uint32_t>(exact.size()));
}

Error MakeChain() {
  Error middle = MixedKind.Make(2, u"caf\u00E9 \U0001F600", Source.Tag("Middle", 2), "ab", u"\u00FC", 1ULL << 40);
  return Error(1, "head", Source.Tag("Head", 1)).SetCause(middle.AddPosixError(ENOENT));
}

TEST(Error, CodeZeroIsSuccessAndANullMessageIsEmpty) {
  EXPECT_EQ(Error(0, u"dropped", LineTag{}).Head(), nullptr);
  const Error error(5, static_cast<const char16_t*>(nullptr), LineTag{});
  EXPECT_TRUE(error.Failed());
  EXPECT_EQ(error.Message(), u"");
  EXPECT_EQ(Error(5, "\xC3\xA9", LineTag{}).Message(), u"\u00C3\u00A9");
}

TEST(Error, OnlyTextsOfTheTableAreKeptByAddress) {
  EXPECT_EQ(Error(1, LineTag{}).Head()->size, 72U);
  EXPECT_EQ(Error(1, JobCancelledKey, LineTag{}).Head()->size, 80U);

  std::u16string copy = Common::GetLocalizedText(JobCancelledKey);
  const Error error(1, copy, LineTag{});
  EXPECT_EQ(error.Head()->size, 80 + 2 * (copy.size() + 1));
  EXPECT_EQ(error.Head()->Field(0), 80U);
  copy.assign(copy.size(), u'x');
  EXPECT_EQ(error.Message(), u"The job was cancelled.");
}

TEST(Error, ParametersAnswerByNameAndType) {
  const Error built = MixedKind.Make(1, u"m", LineTag{}, "ab", u"wide", 42);
  for (const Error& error : {built, FromBytes(ToBytes(built))}) {
    EXPECT_STREQ(error.StringParam("narrow"), "ab");
    EXPECT_EQ(std::u16string(error.WideStringParam("wide")), u"wide");
    EXPECT_EQ(error.NumberParam("number"), 42U);
    EXPECT_STREQ(error.StringParam("$module"), "zentoria_glxa64_42582");
    EXPECT_EQ(error.StringParam("wide"), nullptr);
    EXPECT_EQ(error.StringParam("narr"), nullptr);
    EXPECT_EQ(error.NumberParam("narrow"), 0U);
  }
  EXPECT_EQ(MixedKind.Make(1, nullptr, LineTag{}, nullptr, nullptr, 0).StringParam("narrow"), nullptr);
  EXPECT_EQ(Common::MakeTraceLevelError(1, u"m", LineTag{}).NumberParam("TraceLevel"), 1U);
}

TEST(Error, SetCauseReplacesCausesAndLeavesOtherHoldersAlone) {
  Error error;
  EXPECT_EQ(CodesOf(error.SetCause(SomeError(1))), Codes{1});
  EXPECT_EQ(CodesOf(error.SetCause(SomeError(2))), (Codes{1, 2}));

  const Error other = error;
  EXPECT_EQ(CodesOf(error.SetCause(SomeError(3))), (Codes{1, 3}));
  EXPECT_EQ(error.Message(), other.Message());
  EXPECT_EQ(CodesOf(other), (Codes{1, 2}));

  EXPECT_EQ(CodesOf(error.SetCause(error)), (Codes{1, 1, 3}));
  error = error.Cause();
  EXPECT_EQ(CodesOf(error), (Codes{1, 3}));
  EXPECT_EQ(CodesOf(Error::MakeFallbackError().SetCause(error)), (Codes{0xFFF2, 1, 3}));
  EXPECT_EQ(CodesOf(Error::MakeFallbackError()), Codes{0xFFF2});
}

TEST(Error, APosixRecordCarriesErrnoEvenWhenCloned) {
  Error error = Error().AddPosixError(ENOENT);
  const Error shared = error;
  error.SetCause(SomeError(1));
  EXPECT_EQ(CodesOf(error), (Codes{0xFFF1, 1}));
  EXPECT_EQ(error.NumberParam("code"), uint64_t{ENOENT});
  EXPECT_EQ(error.Message(), u"No such file or directory");
}

TEST(ErrorBytes, AreExact) {
  EXPECT_EQ(ToBytes(Error()), "\x01");
  EXPECT_EQ(ToBytes(MixedKind.Make(0x40004, u"a", Source.Tag("Fn", 0x88), "x", u"\u00FC", 0x0102)),
            "\x01"
            "\x04\x00\x04\x00"
            "\x88\x77\x66\x55\x44\x33\x22\x11"
            "a\0"
            "narrow\0Ax\0"
            "wide\0W\xC3\xBC\0"
            "number\0N\x02\x01\0\0\0\0\0\0"
            "$module\0Azentoria_glxa64_42582\0"
            "$file\0Adir/file\0"
            "$func\0AFn\0"
            "$line\0N\x88\0\0\0\0\0\0\0"
            "\0"s);
}

TEST(ErrorBytes, EveryTruncationReadsBackAsTheRecordsThatAreWhole) {
  const std::string bytes = ToBytes(MakeChain());
  std::string longestWhole = "\x01";
  size_t records = 0;
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const Error error = FromBytes(std::string_view(bytes).substr(0, length));
    if (CodesOf(error).size() > records) {
      ++records;
      longestWhole = bytes.substr(0, length);
    }
    ASSERT_EQ(ToBytes(error), longestWhole) << length;
  }
  EXPECT_EQ(records, 3U);
  EXPECT_EQ(longestWhole, bytes);

  const Error rebuilt = FromBytes(bytes);
  EXPECT_EQ(rebuilt.Cause().Tag().line, 2U);
  EXPECT_STREQ(rebuilt.Tag().file, "dir/file");
  EXPECT_EQ(rebuilt.Tag().file, rebuilt.Cause().Tag().file);
}

TEST(ErrorBytes, AMalformedRecordEndsTheChain) {
  const std::string first = ToBytes(SomeError(1));
  const std::string last = ToBytes(SomeError(3)).substr(1);
  const auto withSecond = [&](const std::string& body) {
    return CodesOf(FromBytes(first + "\2\0\0\0tagvalue"s + body + last));
  };

  EXPECT_EQ(withSecond("m\0p\0Av\0\0"s), (Codes{1, 2, 3}));
  for (const std::string& body : {"\xFF\0\0"s, "m\0p\0W\xFF\0\0"s, "m\0p\0Xv\0\0"s, "m\0p,q\0Av\0\0"s})
    EXPECT_EQ(withSecond(body), Codes{1});
  EXPECT_EQ(CodesOf(FromBytes(first + "\0\0\0\0tagvalue\0\0"s + last)), Codes{1});
  EXPECT_FALSE(FromBytes("\2" + last).Failed());
}

TEST(ErrorBytes, WritingStopsAtTheFirstRefusal) {
  struct Refusing final : Common::ByteWriter {
    bool Write(const void*, size_t) override { return ++calls < 3; }
    int calls = 0;
  } writer;
  EXPECT_FALSE(Error::WriteTo(writer, MakeChain().Head()));
  EXPECT_EQ(writer.calls, 3);
}

} // namespace
