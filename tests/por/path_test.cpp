/*
 * Checks the text paths that lead through a tree of units: resolving and walking them, joining and
 * popping segments, and listing the paths of units that carry a given trait. A dot leads to a
 * property or an array element and a caret to a trait, while names that contain these characters
 * are escaped when a path is built. Most path lookups run against one sample tree whose names are
 * chosen to collide with that syntax.
 */
#include <gtest/gtest.h>

#include <optional>

#include "enterprise/common/por/access/trait_paths.h"
#include "enterprise/common/por/access/unit_path.h"
#include "enterprise/common/por/error_codes.h"
#include "tests/support/errors.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;
using Paths = std::vector<std::u16string>;

// The name t stands for both a property and a trait of the root, so a mixed-up separator gives a
// different result. The property t carries the trait twice two times, for the lookup that demands
// a single one.
UnitPtr Sample() {
  return WithTrait(Composite({{"a", Array(10, 20, 30)},
                              {"a.b^c", 1},
                              {"x..y", 2},
                              {"^b", 3},
                              {"t", WithTrait(WithTrait(4, "twice", 1), "twice", 2)}}),
                   "t", Composite({{"x", 5}}));
}

TEST(UnitPath, ResolvesNamesIndexesAndTraits) {
  const UnitPtr root = Sample();
  // An empty number means that the path leads nowhere and resolves to null. A leading dot may be
  // left out, a separator at the end adds nothing, and 0x2 and 2h are both read as hexadecimal
  // indexes. A doubled dot belongs to the name, as in x..y.
  const std::pair<std::u16string, std::optional<int32_t>> cases[] = {
      {u".a.1", 20},  {u"a.1.", 20}, {u".a.0x2", 30}, {u".a.2h", 30}, {JoinPath({}, "a.b^c"), 1},
      {u".x..y", 2},  {u".^b", 3},   {u"^t.x", 5},    {u"a.0^", 10},  {u".a.z", {}},
      {u".a.-1", {}}, {u".t.x", {}}, {u".no^t", {}},  {u"..", {}},
  };
  for (const auto& [path, number] : cases)
    EXPECT_EQ(Shown(ResolvePath(path, root.get())), Shown(number ? Value(*number) : nullptr)) << Common::ToUtf8(path);

  // The dot becomes &d; and the caret &r;, but an ampersand is not escaped, so the &d; that was
  // already in the name stays as it is.
  EXPECT_EQ(JoinPath(u".p", "a.b^c&d;"), u".p.a&d;b&r;c&d;");
  EXPECT_TRUE(IsPathDot(u".a") && !IsPathDot(u"^a") && !IsPathDot(u""));
  EXPECT_EQ(ResolvePath(u"", root.get()), root.get());
  EXPECT_EQ(ResolvePath(u".", root.get()), root.get());
  EXPECT_FALSE(PathExists(u"", nullptr));
  // WalkPath takes the caret like a dot: ^t reaches the property t here, where ResolvePath would
  // reach the trait.
  EXPECT_EQ(IdentityOf(WalkPath(u"^t", root.get())), IdentityOf(ResolvePath(u".t", root.get())));
  EXPECT_EQ(IdentityOf(WalkPath(u".a.2", root.get())), IdentityOf(ResolvePath(u".a.2", root.get())));
}

TEST(UnitPath, BadIndexOrTraitThrows) {
  const UnitPtr root = Sample();
  const auto codeOf = [&](const char16_t* path) { return Thrown([&] { PathExists(path, root.get()); }).Code(); };
  EXPECT_EQ(codeOf(u".a.3"), Errors::IndexOutOfRange);
  // This index is 2^32 + 1. Cut to 32 bits it would become 1 and wrongly find the element 20.
  EXPECT_EQ(codeOf(u".a.4294967297"), Errors::IndexOutOfRange);
  EXPECT_EQ(codeOf(u".a^t"), Errors::TraitNotFound);
  EXPECT_EQ(codeOf(u".t^twice"), Errors::TraitNotUnique);
}

TEST(UnitPath, PopsTheLastSegment) {
  // An empty isTrait means that the call leaves the caller's flag alone, as it does when no
  // separator was split off. The name comes back unescaped, and of three dots in a row the first
  // separates while the other two begin the name.
  const struct {
    std::u16string path;
    const char* name;
    const char16_t* rest;
    std::optional<bool> isTrait;
  } cases[] = {
      {u".a.b&r;", "b^", u".a", false},
      {u".a^t", "t", u".a", true},
      {u".a", "a", u"", false},
      {u"a", "a", u"", {}},
      {u".", "", u".", {}},
      {u"", "", u"", {}},
      {u"a..b", "a..b", u"", {}},
      {u"..b", "..b", u"", {}},
      {u".a.b.", "b.", u".a", false},
      {u".^b", "b", u".", true},
      {u"a...b", "..b", u"a", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Common::ToUtf8(test.path));
    // Both starting values are needed to tell a flag that was left alone from one that was set to
    // false.
    for (const bool before : {false, true}) {
      std::u16string path = test.path;
      bool isTrait = before;
      EXPECT_STREQ(PopLastPathSegment(path, &isTrait).Text(), test.name);
      EXPECT_EQ(path, test.rest);
      EXPECT_EQ(isTrait, test.isTrait.value_or(before));
    }
  }
}

TEST(UnitPath, EnumeratesTraitPathsDepthFirst) {
  const UnitPtr root = WithTrait(Composite({{"p.", WithTrait(1, "t", WithTrait(0, "t"))},
                                            {"q", WithTrait(Composite({{"r", WithTrait(2, "t", u"v")}}), "t")},
                                            {"s", Array(Array(3), WithTrait(4, "t", u"v"))}}),
                                 "t");
  Paths paths;
  EnumerateTraitPaths(*root, "t", paths, false);
  // The root has the trait too but is not listed. A parent comes before its children, and the
  // exchange empties the list for the next call.
  EXPECT_EQ(std::exchange(paths, {}), (Paths{u".p&d;", u".q", u".q.r", u".s.1"}));
  EnumerateTraitPaths(*root, "t", paths, true);
  EXPECT_EQ(paths, (Paths{u".p&d;", u".p&d;^t", u".q", u".q.r", u".s.1"}));

  struct UpToQ final : Util::PathConsumer {
    // Returning true ends the enumeration, so .q is the last path seen.
    bool Consume(const std::u16string& path) override { return seen.emplace_back(path) == u".q"; }
    Paths seen;
  } consumer;
  EnumerateTraitPaths(*root, "t", consumer, false);
  EXPECT_EQ(std::exchange(consumer.seen, {}), (Paths{u".p&d;", u".q"}));
  // Now only traits with the value v count. The path .q is no longer reported, so nothing stops
  // the consumer early.
  EnumerateTraitPaths(*root, "t", u"v", consumer, false);
  EXPECT_EQ(consumer.seen, (Paths{u".q.r", u".s.1"}));
}

} // namespace
} // namespace Por
