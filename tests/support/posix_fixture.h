#pragma once

#include <gmock/gmock.h>

#include <memory>

#include "core/file/unix/posix_dir.h"
#include "tests/support/errors.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace Testing {

// Takes over what a directory or an iterator hands out.
template <typename Object>
std::unique_ptr<Object> Own(Object* object) {
  return std::unique_ptr<Object>(object);
}

// Takes the object's error: the codes of its chain, none for success.
inline Codes TakeCodes(file_object& object) { return CodesOf(object.TakeLastError()); }

// A posix_dir on a new, empty directory. A test that leaves a descriptor open fails.
class PosixFixture : public testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(CountOpenDescriptors(), descriptors_); }

  const TemporaryDirectory temp;
  posix_dir dir{temp.Path().string()};

private:
  const size_t descriptors_ = CountOpenDescriptors();
};

} // namespace Testing
