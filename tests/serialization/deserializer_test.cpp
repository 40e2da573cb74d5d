#include <random>

#include <gmock/gmock.h>

#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/walk/unit_printer.h"
#include "tests/support/errors.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;
using Por::Serialization::PorAwareDeserializer;
using Serialization::MetaInfo;

constexpr uint64_t DefaultVersion = 9;

std::unique_ptr<PorAwareDeserializer> Open(const Por::View::Unit& root, std::initializer_list<const char*> names) {
  auto deserializer = Por::Serialization::CreatePORDeserializer(root, DefaultVersion, nullptr);
  for (const char* name : names)
    deserializer->BeginObject(MetaInfo(name));
  return deserializer;
}

// An array that holds itself: as deep as a tree can be, and free to destroy.
class EndlessUnit final : public Por::View::Unit, Por::View::ArrayValue {
public:
  void Accept(Por::View::UnitReader& reader) const override { reader.Visit(static_cast<const ArrayValue&>(*this)); }
  const Por::View::Traits& traits() const override { return plain_->traits(); }

private:
  using Processor = Por::ItemProcessor<const Unit>;

  bool IsEmpty() const override { return false; }
  uint64_t Size() const override { return 1; }
  bool First(Processor& processor) const override { return processor.Process(*this); }
  bool Last(Processor& processor) const override { return First(processor); }
  bool At(uint64_t, Processor& processor) const override { return First(processor); }
  void ForEach(Processor& processor) const override { First(processor); }

  const UnitPtr plain_ = Nil();
};

TEST(Deserializer, MisfitNamesThePathAndTheUnitAndLeavesTheObjectOpen) {
  const UnitPtr root =
      Composite({{"A", WithTraits(Composite({{"N", 1u}}), {{"IsOptional", u"optional_type"}, {"IsReference", 1u}})}});
  const std::u16string shown = Por::Util::UnitToString(Por::Util::GetRequiredProperty(*root, "A").unit());
  const auto deserializer = Open(*root, {"Root", "A"});

  const std::pair<const char*, uint32_t> cases[] = {
      {"list", 295},     {"Missing", 326}, {"Object", 326},  {"item", 336},     {"raw_ptr", 366},
      {"ptr_mark", 382}, {"ClassID", 382}, {"is_null", 382}, {"optional", 424},
  };
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    const MetaInfo meta(name);
    const Common::Error error = Thrown([&] { deserializer->BeginObject(meta); });
    ASSERT_EQ(error.Code(), 0xFA001Au);
    EXPECT_EQ(error.Tag().value, 0xFFEC5F99CF86D77A + line);
    EXPECT_NE(error.Message().find(u"'Root.A'"), std::u16string::npos);
    EXPECT_EQ(error.WideStringParam("Unit"), shown);
  }

  bool flag = true;
  EXPECT_EQ(Thrown([&] { deserializer->Read(MetaInfo("N"), flag); }).Code(), Por::Errors::TypeMismatch);
  uint32_t number = 0;
  deserializer->Read(MetaInfo("N"), number);
  EXPECT_EQ(number, 1u);

  // Last: a host lends what the open deserializer holds only until another reader calls on the same units.
  EXPECT_EQ(Thrown([&] { Open(*root, {"", "A", "N", "Deeper"}); }).Message(), u"The unit at 'A.N' is not a composite.");
}

// Each cause is printed one step further in than the one before, so a long chain costs the square of its length.
TEST(Deserializer, AnErrorWithManyCausesIsNotPrintedIntoTheError) {
  const auto chain = [](unsigned causes) {
    Common::Error error = SomeError(1);
    for (unsigned i = 0; i < causes; ++i)
      error = SomeError(2).SetCause(error);
    return error;
  };
  for (const unsigned causes : {200u, 4'000u}) {
    SCOPED_TRACE(causes);
    const UnitPtr root = Composite({{"E", chain(causes)}});
    const auto deserializer = Open(*root, {"Root"});
    const Common::Error missing = Thrown([&] { deserializer->BeginObject(MetaInfo("Missing")); });
    EXPECT_EQ(missing.Tag().value, 0xFFEC5F99CF86D77A + 326);
    const std::u16string printed = missing.WideStringParam("Unit");
    if (causes < Por::MaxNesting)
      EXPECT_EQ(printed, Por::Util::UnitToString(*root));
    else
      EXPECT_LT(printed.size(), 100u);

    deserializer->BeginObject(MetaInfo("E"));
    EXPECT_EQ(Thrown([&] { deserializer->BeginObject(MetaInfo("optional_type")); }).Tag().value,
              0xFFEC5F99CF86D77A + 424);
  }
}

TEST(Deserializer, AnnouncesItemsWhileTheyLastAndTheClassIdOnce) {
  const UnitPtr root = Array(1u, WithTrait(Composite(), "IsPolymorph", 7u));
  const auto deserializer = Open(*root, {"Root", "list"});
  const auto next = [&] { return deserializer->GetCurrentMetaInfo().name; };
  const MetaInfo item("item");
  uint32_t number = 0;

  EXPECT_EQ(next(), "item");
  EXPECT_EQ(next(), "item");
  deserializer->Read(item, number).BeginObject(item).BeginObject(MetaInfo("Object"));
  EXPECT_EQ(next(), "ClassID");
  EXPECT_EQ(next(), "Object");
  deserializer->EndObject().EndObject();
  EXPECT_EQ(next(), "list");
  EXPECT_EQ(Thrown([&] { deserializer->Read(item, number); }).Code(), Por::Errors::IndexOutOfRange);
}

TEST(Deserializer, VersionThatIsMissingOrNoQwordIsTheDefault) {
  EXPECT_EQ(Open(*WithTrait(Nil(), "Version", uint64_t{3}), {"Root"})->GetSubjectVersion(), 3u);
  EXPECT_EQ(Open(*WithTrait(Nil(), "Version", uint64_t{3}), {})->GetSubjectVersion(), DefaultVersion);
  EXPECT_EQ(Open(*WithTrait(Nil(), "Version", 3u), {"Root"})->GetSubjectVersion(), DefaultVersion);
  EXPECT_EQ(Open(*Nil(), {"Root"})->GetSubjectVersion(), DefaultVersion);
}

TEST(Deserializer, IsFoundByItsKeyAndCopiesIntoEveryKindOfOwner) {
  const UnitPtr root = Array(1u);
  const auto deserializer = Por::Serialization::CreatePORDeserializer(*root, 0, &Por::GetDefaultUnitFactory());
  EXPECT_EQ(deserializer->Cast("PN3Por13Serialization20PorAwareDeserializerE"), deserializer.get());
  EXPECT_EQ(deserializer->GetUnitFactory(), &Por::GetDefaultUnitFactory());

  std::unique_ptr<Por::View::Unit> view;
  std::unique_ptr<Por::Modification::Unit> modifiable;
  deserializer->ReadUnit(MetaInfo("Root"), view).ReadUnit(MetaInfo("Root"), modifiable);
  EXPECT_TRUE(Por::Util::AreUnitsEqual(*view, *root) && Por::Util::AreUnitsEqual(*modifiable, *root));
}

TEST(Deserializer, EndlessTreeFailsWithoutOverflowingTheStack) {
  const EndlessUnit endless;
  EXPECT_EQ(Thrown([&] { Open(endless, {"Root", "Member"}); }).Tag().line, 313u);
  UnitPtr copy;
  EXPECT_EQ(Thrown([&] { Open(endless, {})->ReadUnit(MetaInfo("Root"), copy); }).Code(), Por::Errors::NotAvailable);

  UnitPtr deepest = Nil();
  for (uint32_t levels = 1; levels < Por::MaxNesting; ++levels)
    deepest = WithTrait(Nil(), "T", std::move(deepest));
  Open(*deepest, {})->ReadUnit(MetaInfo("Root"), copy);
  EXPECT_NE(copy, nullptr);
}

// Trees of reserved names in all the wrong places, asked for reserved names in any order.
TEST(Deserializer, NoTreeAndNoCallSequenceDoesWorseThanThrow) {
  const std::vector<const char*> names = {"",      "A",       "list",     "item",      "optional", "is_null",
                                          "value", "raw_ptr", "ptr_mark", "ptr_value", "ClassID",  "Object"};
  const std::vector<const char*> markers = {"IsOptional", "IsReference", "IsRecursive", "IsPolymorph",
                                            "IsEmpty",    "Version",     "is_null",     "ptr_mark"};
  std::mt19937 random(1);
  const auto pick = [&](const std::vector<const char*>& from) { return from[random() % from.size()]; };
  const auto grow = [&](const auto& self, int depth) -> UnitPtr {
    if (depth == 0)
      return random() % 2 ? Value(true) : Value(random() % 2 ? u"optional" : u"raw_ptr");
    UnitPtr child = self(self, depth - 1);
    UnitPtr unit =
        random() % 2 ? Array(std::move(child)) : Composite({{Por::Name(std::string(pick(names))), std::move(child)}});
    while (random() % 3)
      unit = WithTrait(std::move(unit), Por::Name(std::string(pick(markers))), self(self, random() % 2 * (depth - 1)));
    return unit;
  };

  for (int tree = 0; tree < 100; ++tree) {
    const UnitPtr root = grow(grow, 3);
    const auto deserializer = Open(*root, {"Root"});
    for (int call = 0; call < 30; ++call) {
      const MetaInfo meta(pick(names));
      const Common::Error error = Thrown([&] {
        UnitPtr copy;
        if (call % 8 == 7)
          deserializer->EndObject();
        deserializer->GetCurrentMetaInfo();
        deserializer->GetSubjectVersion();
        deserializer->ReadUnit(meta, copy).BeginObject(meta);
      });
      EXPECT_TRUE(!error.Failed() || Common::ErrorModule(error.Code()) == 0xFA);
    }
  }
}

} // namespace
