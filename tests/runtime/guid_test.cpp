#include <gmock/gmock.h>

#include <set>

#include "tests/support/errors.h"
#include "tests/support/trace_log.h"

namespace {

using Common::Guid;

TEST(Guid, NewOnesAreDistinctAndOfVersion4) {
  std::set<Guid> seen;
  for (int i = 0; i < 100; ++i) {
    Guid guid;
    ASSERT_TRUE(guid.Create(Guid::RandomKind));
    EXPECT_THAT(guid.ToString(),
                testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_TRUE(seen.insert(guid).second);
  }
}

TEST(Guid, ParsesItsTextFormOrStaysAsItWas) {
  Guid guid;
  ASSERT_TRUE(guid.Parse("acb34802-9889-4e01-8675-97286a49df07 and more"));
  EXPECT_EQ(guid, (Guid{0xACB34802, 0x9889, 0x4E01, {0x86, 0x75, 0x97, 0x28, 0x6A, 0x49, 0xDF, 0x07}}));

  EXPECT_FALSE(guid.Parse("00000000-0000-0000-0000-0000000000"));
  EXPECT_FALSE(guid.Parse(nullptr));
  EXPECT_FALSE(guid.Create(1));
  EXPECT_EQ(guid.ToString(), "ACB34802-9889-4E01-8675-97286A49DF07");
  EXPECT_THAT(Testing::TakeAssertions(), testing::ElementsAre("Assertion failed: t, file guid, line 88",
                                                              "Assertion failed: false, file guid, line 56"));
}

TEST(Guid, OrdersByFieldsNotByMemory) {
  const Guid ascending[] = {{0xFF, 0xFFFF, 0, {}},
                            {0x100, 0xFF, 0xFFFF, {}},
                            {0x100, 0x100, 0xFF, {0xFF}},
                            {0x100, 0x100, 0x100, {0, 0xFF}},
                            {0x100, 0x100, 0x100, {1, 0}}};
  for (size_t i = 1; i < std::size(ascending); ++i)
    EXPECT_LT(ascending[i - 1], ascending[i]);
}

} // namespace
