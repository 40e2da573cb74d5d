#include <gmock/gmock.h>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/serialize/por_deserializer.h"
#include "enterprise/common/por/util/copy.h"
#include "tests/serialization/script.h"
#include "tests/support/errors.h"
#include "tests/support/unit_matchers.h"

namespace {

using namespace Testing;
using namespace std::string_literals;
using Por::Serialization::CreatePORDeserializer;
using Por::Serialization::CreatePORSerializer;

constexpr Common::Guid ClassId{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

// Makes the script's calls as a reader.
void ExpectReadsBack(const Script& script, Serialization::Deserializer& deserializer) {
  SCOPED_TRACE(script.meta.name);
  if (script.value) {
    std::visit(
        [&]<typename T>(const T& written) {
          T read{};
          deserializer.Read(script.meta, read);
          EXPECT_EQ(read, written);
        },
        *script.value);
    return;
  }
  deserializer.BeginObject(script.meta);
  if (script.meta.version != 0) {
    EXPECT_EQ(deserializer.GetSubjectVersion(), script.meta.version);
  }
  for (const Script& child : script.children) {
    if (child.meta.name == "item") {
      EXPECT_EQ(deserializer.GetCurrentMetaInfo().name, "item");
    }
    ExpectReadsBack(child, deserializer);
  }
  // No element is left over: the answer is the object itself, or its class id.
  EXPECT_THAT(deserializer.GetCurrentMetaInfo().name, testing::AnyOf(script.meta.name, "ClassID"));
  deserializer.EndObject();
}

// The shape is the host's format, so a round trip alone would not do.
void ExpectEncoding(const Script& script, const UnitPtr& shape) {
  const UnitPtr unit = Serialize(script);
  ASSERT_TRUE(IsSameUnit(unit, shape));
  ExpectReadsBack(script, *CreatePORDeserializer(*unit, 0, nullptr));
}

// The construct as the content of a member.
void ExpectConstruct(const Script& construct, UnitPtr shape) {
  ExpectEncoding(Block("Root", {Block("M", {construct}), Field("After", true)}),
                 Composite({{"M", std::move(shape)}, {"After", true}}));
}

template <typename T>
UnitPtr Marked(T&& value, const Por::Name& marker, const char* tag) {
  return WithTrait(std::forward<T>(value), marker, Common::FromUtf8(tag));
}

TEST(RoundTrip, EveryValueTypeKeepsItsKind) {
  const Por::Blob blob{0, 255, 7};
  ExpectEncoding(Block("Root", {Field("a", true), Field("b", uint8_t{200}), Field("c", uint16_t{65535}),
                                Field("d", int16_t{-3}), Field("e", UINT32_MAX), Field("f", INT32_MIN),
                                Field("g", UINT64_MAX), Field("h", INT64_MIN), Field("i", 0.1), Field("j", blob),
                                Field("k", ClassId), Field("l", u"wide\0\U0001F600"s), Field("m", "\xC3\xA9"s)}),
                 Composite({{"a", true},
                            {"b", uint8_t{200}},
                            {"c", uint16_t{65535}},
                            {"d", int16_t{-3}},
                            {"e", UINT32_MAX},
                            {"f", INT32_MIN},
                            {"g", UINT64_MAX},
                            {"h", INT64_MIN},
                            {"i", 0.1},
                            {"j", blob},
                            {"k", ClassId},
                            {"l", u"wide\0\U0001F600"s},
                            {"m", u"\u00E9"}}));
}

TEST(RoundTrip, ObjectsAndBareValues) {
  ExpectEncoding(Field("Root", 5u), Value(5u));
  ExpectEncoding(Block("Root"), Composite());
  ExpectEncoding(Block("Root", {Block("A", {Block("B"), Field("C", 1u)})}),
                 Composite({{"A", Composite({{"B", Composite()}, {"C", 1u}})}}));
  ExpectConstruct(Field("", 5u), Value(5u));
}

TEST(RoundTrip, VersionsAndTraitsGoOnTheUnit) {
  const auto is = Traits({{"Is", "StringValue", "Some::Type"}});
  const auto extra = Traits({{"Mark", "NilValue", nullptr}});
  ExpectEncoding(Block(MetaInfo("Root", 11, is, extra), {Field(MetaInfo("A", 2, nullptr, extra), 1u)}),
                 WithTraits(Composite({{"A", WithTraits(1u, {{"Version", uint64_t{2}}, {"Mark", Nil()}})}}),
                            {{"Version", uint64_t{11}}, {"Is", u"Some::Type"}, {"Mark", Nil()}}));

  // A member and the construct inside it share a unit.
  ExpectEncoding(
      Block(MetaInfo("Root", 3, is, nullptr), {Block(MetaInfo("list", 0, extra, nullptr))}),
      WithTraits(Array(),
                 {{"Version", uint64_t{3}}, {"Is", u"Some::Type"}, {"Mark", Nil()}, {"IsContainer", u"list"}}));
}

TEST(RoundTrip, Containers) {
  for (const char* tag : {"vector", "map", "multimap", "set", "list"}) {
    SCOPED_TRACE(tag);
    ExpectConstruct(Block(tag), Marked(Array(), "IsContainer", tag));
    ExpectConstruct(Block(tag, {Field("item", 2u), Block("item", {Field("first", 1u)}),
                                Block("item", {Block("list", {Field("item", true)})}), Field("item", 2u)}),
                    Marked(Array(2u, Composite({{"first", 1u}}), Marked(Array(true), "IsContainer", "list"), 2u),
                           "IsContainer", tag));
  }
}

TEST(RoundTrip, Optionals) {
  for (const char* tag : {"optional_type", "optional", "checked_type"}) {
    SCOPED_TRACE(tag);
    ExpectConstruct(Block(tag, {Field("is_null", true)}), WithTrait(Marked(Nil(), "IsOptional", tag), "is_null", true));
    ExpectConstruct(Block(tag, {Field("is_init", true), Field("value", 7u)}),
                    WithTrait(Marked(7u, "IsOptional", tag), "is_init", true));
    ExpectConstruct(Block(tag, {Field("is_null", false), Block("value", {Field("A", 1u)})}),
                    WithTrait(Marked(Composite({{"A", 1u}}), "IsOptional", tag), "is_null", false));
  }
}

TEST(RoundTrip, NestedOptionalsKeepTheirOwnFlags) {
  Script script = Block("optional", {Field("is_null", true)});
  UnitPtr shape = WithTraits(Nil(), {{"IsOptional", u"optional"}, {"is_null", true}});
  for (int level = 0; level < 2; ++level) {
    script = Block("optional", {Field("is_null", false), Block("value", {script})});
    shape = WithTraits(Composite({{"value", std::move(shape)}}),
                       {{"IsOptional", u"optional"}, {"is_null", false}, {"IsRecursive", Nil()}});
  }
  ExpectConstruct(script, std::move(shape));
}

TEST(RoundTrip, Pointers) {
  for (const char* tag : {"shared_ptr", "auto_ptr"}) {
    SCOPED_TRACE(tag);
    ExpectConstruct(Block(tag), Marked(Nil(), "IsReference", tag));
    ExpectConstruct(Block(tag, {Field("ptr_value", 7u)}), Marked(7u, "IsReference", tag));
    ExpectConstruct(Block(tag, {Field("ClassID", ClassId), Block("Object", {Field("A", 1u)})}),
                    WithTrait(Marked(Composite({{"A", 1u}}), "IsReference", tag), "IsPolymorph", ClassId));
  }
  ExpectConstruct(Block("raw_ptr", {Field("ptr_mark", false)}),
                  WithTraits(Nil(), {{"IsReference", u"raw_ptr"}, {"ptr_mark", false}}));
  ExpectConstruct(Block("raw_ptr", {Field("ptr_mark", true), Block("ptr_value", {Field("A", 1u)})}),
                  WithTraits(Composite({{"A", 1u}}), {{"IsReference", u"raw_ptr"}, {"ptr_mark", true}}));
}

TEST(RoundTrip, PolymorphicObjectCollapsesInEitherOrder) {
  const Script id = Field("ClassID", ClassId);
  const Script object = Block("Object", {Field("A", 1u)});
  const UnitPtr shape = WithTrait(Composite({{"A", 1u}}), "IsPolymorph", ClassId);
  ExpectEncoding(Block("Root", {id, object}), shape);
  ExpectEncoding(Block("Root", {object, id}), shape);
  ExpectEncoding(Block("Root", {object}), Composite({{"Object", Composite({{"A", 1u}})}}));
}

TEST(RoundTrip, ErrorsBuffersAndWholeUnits) {
  const Common::Error error = SomeError(0x10001).SetCause(SomeError(0x10002));
  const UnitPtr ready = WithTrait(Composite({{"A", Array(1u, int8_t{-2})}}), "T", u"t");
  const Serialization::SharedBuffer bytes{std::shared_ptr<uint8_t[]>(new uint8_t[3]{1, 2, 3}), 2};

  UnitPtr unit;
  const auto serializer = CreatePORSerializer(&Por::GetDefaultUnitFactory(), unit);
  serializer->BeginObject(MetaInfo("Root")).Write(MetaInfo("Error"), error);
  serializer->Write(MetaInfo("Bytes"), bytes).Write(MetaInfo("NoBytes"), serializer->CreateSharedBuffer());
  serializer->WriteUnit(MetaInfo("Unit"), ready.get()).WriteUnit(MetaInfo("NoUnit"), nullptr).EndObject();
  EXPECT_TRUE(IsSameUnit(unit, Composite({{"Error", error},
                                          {"Bytes", Por::Blob{1, 2}},
                                          {"NoBytes", Por::Blob{}},
                                          {"Unit", Por::Util::CopyUnit(*ready, Por::GetDefaultUnitFactory())},
                                          {"NoUnit", WithTrait(Nil(), "IsEmpty")}})));

  const auto deserializer = CreatePORDeserializer(*unit, 0, &Por::GetDefaultUnitFactory());
  Common::Error readError;
  deserializer->BeginObject(MetaInfo("Root")).Read(MetaInfo("Error"), readError);
  EXPECT_EQ(CodesOf(readError), (Codes{0x10001, 0x10002}));

  Serialization::SharedBuffer buffer;
  deserializer->Read(MetaInfo("Bytes"), buffer);
  EXPECT_EQ(Por::Blob(buffer.data.get(), buffer.data.get() + buffer.size), (Por::Blob{1, 2}));
  deserializer->Read(MetaInfo("NoBytes"), buffer);
  EXPECT_TRUE(!buffer.data && buffer.size == 0);

  UnitPtr copy;
  deserializer->ReadUnit(MetaInfo("Unit"), copy);
  EXPECT_TRUE(IsSameUnit(copy, ready));
  deserializer->ReadUnit(MetaInfo("NoUnit"), copy);
  EXPECT_EQ(copy, nullptr);
}

} // namespace
