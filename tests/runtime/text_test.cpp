#include <gmock/gmock.h>

#include <optional>

#include "core/common/format_message.h"
#include "core/common/number_text.h"
#include "core/common/text_encoding.h"
#include "core/common/unix/normalize_path.h"
#include "core/common/wildcard.h"

namespace {

using namespace Common;

TEST(TextEncoding, DecodesUtf8AndFlagsWhatIsMalformed) {
  const struct {
    const char* bytes;
    size_t count;
    std::u16string text;
    bool wellFormed;
  } cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", UpToNul, u"a\u00E9\u20AC\U0001F600", true},
      {"\xED\xA0\x80", UpToNul, {0xD800}, true},
      {"a\0b", 3, u"a", true},
      {nullptr, 0, u"", true},
      {"\xC0\x81", UpToNul, u"\x01", false},
      {"\xE0\x81\x81", UpToNul, u"A", false},
      {"\xF0\x82\x82\xAC", UpToNul, u"\u20AC", false},
      {"\xF4\x90\x80\x80", UpToNul, u"\uFFFD", false},
      {"\xE2\x82\xAC", 2, u"\uFFFD\uFFFD", false},
      {"\xC3z\x80\xF8", UpToNul, u"\uFFFDz\uFFFD\uFFFD", false},
  };
  for (const auto& test : cases) {
    std::u16string text = u"stale";
    EXPECT_EQ(Utf8ToUtf16(text, test.bytes, test.count), test.wellFormed);
    EXPECT_EQ(text, test.text);
  }
}

// ASCII is decoded in runs: a sequence, a malformed byte or the end of what may be read, at every place before,
// within and after the first runs.
TEST(TextEncoding, DecodesASequenceWhereverItFallsInAsciiText) {
  const struct {
    std::string bytes;
    std::u16string text;
    bool wellFormed;
  } pieces[] = {
      {"\xC3\xA9", u"\u00E9", true}, {"\xE2\x82\xAC", u"\u20AC", true}, {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {"\xFF", u"\uFFFD", false},    {"\x7F", u"\x7F", true},           {"\xE2\x82", u"\uFFFD\uFFFD", false},
  };
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const auto& piece : pieces) {
        const std::string bytes = std::string(at, 'a') + piece.bytes + std::string(length - at, 'b');
        std::u16string text;
        EXPECT_EQ(Utf8ToUtf16(text, bytes.c_str(), UpToNul), piece.wellFormed) << length << " " << at;
        ASSERT_EQ(text, std::u16string(at, u'a') + piece.text + std::u16string(length - at, u'b')) << at;
        // Only what the count allows is read, and a NUL ends the text.
        EXPECT_TRUE(Utf8ToUtf16(text, bytes.c_str(), at));
        ASSERT_EQ(text, std::u16string(at, u'a'));
        std::string cut = bytes;
        cut[at] = '\0';
        EXPECT_TRUE(Utf8ToUtf16(text, cut.c_str(), cut.size()));
        ASSERT_EQ(text, std::u16string(at, u'a'));
      }
    }
  }
}

TEST(TextEncoding, EncodesEveryUnitIncludingLoneSurrogates) {
  EXPECT_EQ(ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  std::string bytes = "stale";
  Utf16ToUtf8(bytes, u"\U0001F600", 1);
  EXPECT_EQ(bytes, "\xED\xA0\xBD");
  EXPECT_EQ(ToUtf8(nullptr), "");
  EXPECT_EQ(FromUtf8(nullptr), u"");
}

TEST(TextEncoding, TellsAndReplacesSurrogatesWithoutTheirPartner) {
  const char16_t high = 0xD800;
  const char16_t low = 0xDFFF;
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"a\U0001F600b", u"a\U0001F600b"},
      {{u'a', high}, u"a\uFFFD"},
      {{low, high}, u"\uFFFD\uFFFD"},
      {{high, high, low, low}, u"\uFFFD\U000103FF\uFFFD"},
      {std::u16string(1, u'\0') + high + u'\0', std::u16string(1, u'\0') + u'\uFFFD' + u'\0'},
  };
  for (const auto& [text, replaced] : cases) {
    std::u16string copy = text;
    ReplaceLoneSurrogates(copy);
    EXPECT_EQ(copy, replaced);
    EXPECT_EQ(IsWellFormedUtf16(text), text == replaced);
    EXPECT_TRUE(IsWellFormedUtf16(copy));
  }
}

TEST(FormatMessage, FillsNumberedPlaceholdersOnce) {
  const std::pair<const char16_t*, std::u16string> cases[] = {
      {u"{1}{0}{0}", u"7{1}\u00E9{1}\u00E9"},
      {u"{1} {2} {1}", u"7 {2} {1}"},
      {u"{x}{}{{1}{1x}{12", u"{x}{}{7{1x}{12"},
      {u"{4294967297}", u"7"},
      {nullptr, u""},
  };
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(FormatMessage(pattern, "{1}\xC3\xA9", uint64_t{7}), expected);
}

TEST(WildcardMatch, RetriesFromTheLastStar) {
  const auto matches = [](const char* text, const char* pattern) {
    return WildcardMatch(FromUtf8(text), FromUtf8(pattern), u'*', u'?');
  };
  for (const char* pattern : {"a*c", "*bc", "a?c*", "*", "", "abcbc**", "*b*b*"})
    EXPECT_TRUE(matches("abcbc", pattern)) << pattern;
  for (const char* pattern : {"a*d", "ab", "a?c", "abcbc?", "*b", "*b*b*b*"})
    EXPECT_FALSE(matches("abcbc", pattern)) << pattern;
  EXPECT_TRUE(matches("", "*"));
  EXPECT_FALSE(matches("", "?"));
}

TEST(NumberText, ParsesDecimalAndBothHexadecimalForms) {
  const auto parse = [](const char* text, uint8_t base = 10) {
    uint64_t value = 0;
    return ParseNumber(value, FromUtf8(text).c_str(), base) ? std::optional(value) : std::nullopt;
  };
  for (const char* text : {"31", "  31  ", "1Fh", "1fH ", "0x1F", "00X1f"})
    EXPECT_EQ(parse(text), 31U) << text;
  for (const char* text :
       {"", "   ", "h", "x1", "0x", "0x1Fh", "12x", "0x0x1", "4 2", "1 h", "-1", "1F", "18446744073709551616"})
    EXPECT_EQ(parse(text), std::nullopt) << text;
  EXPECT_EQ(parse("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse("h", 36), 17U);
  EXPECT_EQ(parse("0x1", 16), std::nullopt);
}

TEST(NumberText, WritesHexadecimalWithTheMarksAskedFor) {
  char text[16] = "...............";
  FormatHex16(text, 0xAB, 0);
  EXPECT_STREQ(text, "00AB...........");
  FormatHex32(text, 0x12, HexPrefix | HexTerminated);
  EXPECT_STREQ(text, "0x00000012");
  FormatHex32(text, 0xFEDC0012, HexSuffix | HexUpperMarks | HexTerminated);
  EXPECT_STREQ(text, "0FEDC0012H");
}

TEST(NormalizePath, ResolvesDotsAndStopsAtTheRoot) {
  const struct {
    const char *base, *name, *expected;
  } cases[] = {{"/usr", "lib/./x//y/../z/", "/usr/lib/x/z"},
               {"/usr", "/a/../b", "/b"},
               {"/a", "../../..", "/"},
               {"/", "a", "/a"},
               {"", "a/b", "a/b"},
               {"/a", "..b/...", "/a/..b/..."}};
  for (const auto& test : cases) {
    std::string path = test.base;
    NormalizePath(path, test.name);
    EXPECT_EQ(path, test.expected);
  }
}

} // namespace
