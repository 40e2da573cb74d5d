/*
 * Converts names between native bytes and UTF-16 and checks that no byte is lost. A table of pairs
 * runs through both functions, random bytes go there and back on four threads, and the same table
 * then names real files that are listed and opened again. The last case runs a probe in a process
 * of its own.
 */
#include "core/file/unix/name_conversion.h"

#include <random>
#include <thread>

#include "tests/support/posix_fixture.h"

namespace {

using Testing::Own;

// ICU's default code page on Linux is UTF-8, whatever the locale.
const std::pair<std::string, std::u16string> Names[] = {
    {"plain.log", u"plain.log"},
    {"caf\xC3\xA9 \xF0\x9F\x92\x80", u"caf\u00E9 \U0001F480"},
    {"caf\xE9.\xC3\xA9", u"caf\xF8E9.\u00E9"},
    {"cut \xE2\x82", u"cut \xF8E2\xF882"},
    {"overlong \xC0\xAF", u"overlong \xF8C0\xF8AF"},
    {"surrogate \xED\xB2\x80", u"surrogate \xF8ED\xF8B2\xF880"},
    {"\xC3\xA9 in the escape range \xEF\xA3\xA9", u"\u00E9 in the escape range \xF8EF\xF8A3\xF8A9"},
    {"beside it \xEF\xA1\xBF\xEF\xA4\x80", u"beside it \xF87F\xF900"},
};

// A byte that is not part of valid UTF-8 becomes U+F800 plus its value, so a lone E9 gives U+F8E9.
// EF A3 A9 is the proper UTF-8 of that same U+F8E9 and is therefore escaped byte by byte;
// otherwise two native names would share one converted name.
TEST(NameConversion, EscapesWhatWouldNotComeBack) {
  for (const auto& [native, name] : Names) {
    EXPECT_EQ(FromNativeName(native.c_str()), name);
    EXPECT_EQ(ToNativeName(name.c_str()), native);
  }
  EXPECT_EQ(FromNativeName(""), u"");
  // An unpaired surrogate has no native form. It empties the whole result, even where the rest
  // would convert.
  for (const char16_t* name : {u"", u"a\xD800", u"\xDC80", u"\u00E9\xF8E9\xD800z"})
    EXPECT_EQ(ToNativeName(name), "");
}

TEST(NameConversion, AnyBytesMakeTheRoundTripOnManyThreads) {
  const auto convertRandomNames = [](unsigned seed) {
    constexpr std::string_view Alphabet = "a.\x80\xA2\xA3\xB2\xBF\xC3\xED\xEF\xF0\x9F\xFF";
    std::minstd_rand random(seed);
    for (int i = 0; i < 5000; ++i) {
      // The alphabet holds no zero byte, so c_str() passes on the full length.
      std::string native(1 + random() % 10, '\0');
      for (char& byte : native)
        byte = Alphabet[random() % Alphabet.size()];
      ASSERT_EQ(ToNativeName(FromNativeName(native.c_str()).c_str()), native);
    }
  };
  std::vector<std::jthread> threads;
  for (unsigned seed = 1; seed <= 4; ++seed)
    threads.emplace_back(convertRandomNames, seed);
}

using NativeNames = Testing::PosixFixture;

TEST_F(NativeNames, AreListedAndOpenedAgain) {
  // The content is the file's own native name, so reading it back shows which file was opened.
  for (const auto& [native, name] : Names)
    Testing::WriteFile(temp / native, native);

  size_t listed = 0;
  for (const auto entry = Own(dir.GetIterator()); !entry->Failed(); entry->Next(), ++listed) {
    const auto id = Own(Own(entry->GetIdentifier())->Clone());
    for (const auto& file :
         {Own(dir.OpenFile(entry->FileName(), LockMode::WholeFile)),
          Own(dir.OpenFile(entry.get(), LockMode::WholeFile)), Own(dir.OpenFile(id.get(), LockMode::WholeFile))}) {
      ASSERT_TRUE(file);
      std::string content(file->GetSize(), '\0');
      file->Read(content.data(), content.size());
      EXPECT_EQ(content, ToNativeName(entry->FileName()));
    }
  }
  EXPECT_EQ(listed, std::size(Names));
}

// In a program of its own, because this one links ICU. Under AddressSanitizer a leak fails it.
TEST(NameConversion, LeavesNothingBehindInAHostWithoutIcu) {
  const Testing::ProcessResult result = Testing::RunProcess({PROBE_LOADER_PATH, PROBE_PATH});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

} // namespace
