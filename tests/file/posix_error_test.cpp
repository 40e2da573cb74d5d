/*
 * Turns errno into an error with MakePosixError and checks its code, message, cause and path
 * parameters. The caller gives a default code, which errno may replace with a more precise one.
 */
#include "core/file/unix/posix_error.h"

#include <gmock/gmock.h>

#include "tests/support/errors.h"

namespace {

using namespace FileSystem;

// The default matters too: EACCES turns 0x40001 into 0x40014 but leaves 0x40017 alone, while
// ENOENT replaces even that with 0x40011. An errno of 0 keeps the default and is still recorded as
// the cause.
TEST(PosixError, ErrnoChoosesTheCodeAndBecomesTheCause) {
  const struct {
    int errnum;
    uint32_t defaultCode;
    uint32_t code;
  } cases[] = {
      {EPERM, 0x40001, 0x40014},   {EACCES, 0x40001, 0x40014},     {ETXTBSY, 0x40001, 0x40014},
      {EACCES, 0x40017, 0x40017},  {ENOENT, 0x40017, 0x40011},     {ENOMEM, 0x40001, 0x40006},
      {EBUSY, 0x40001, 0x4000B},   {ENODEV, 0x40001, 0x4000B},     {ENOMEDIUM, 0x40001, 0x4000B},
      {EEXIST, 0x40001, 0x40013},  {ENOSPC, 0x40001, 0x40004},     {EROFS, 0x40001, 0x4000C},
      {ENOTDIR, 0x40001, 0x40001}, {EOPNOTSUPP, 0x40001, 0x4000E}, {0, 0x40002, 0x40002},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.errnum);
    // Set right before the call, since anything in between might overwrite it.
    errno = test.errnum;
    const Common::Error error = MakePosixError(test.defaultCode, u"default", nullptr, nullptr, {});
    EXPECT_EQ(Testing::CodesOf(error), (Testing::Codes{test.code, Common::Errors::Posix}));
    EXPECT_EQ(error.Cause().NumberParam("code"), static_cast<uint64_t>(test.errnum));
    // The caller's text belongs to the default code and gives way together with it.
    EXPECT_EQ(error.Message(), test.code == test.defaultCode ? u"default" : MessageOf(test.code));
  }
}

TEST(PosixError, NamesThePathsItIsGiven) {
  const auto parameters = [](const char* path1, const char* path2) {
    const Common::Error error = MakePosixError(Errors::OpenFailed, {}, path1, path2);
    std::string found;
    for (const std::string name : {"path", "path1", "path2"}) {
      if (const char* value = error.StringParam(name.c_str()))
        found += name + '=' + value + ';';
    }
    return found;
  };
  EXPECT_EQ(parameters("/\xE9", nullptr), "path=/\xE9;");
  EXPECT_EQ(parameters("/a", "/b"), "path1=/a;path2=/b;");
  // A second path without a first is not reported at all.
  EXPECT_EQ(parameters(nullptr, "/b"), "");
}

} // namespace
