#include <gmock/gmock.h>

#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/serialize/object_scope.h"
#include "enterprise/common/por/serialize/version_scope.h"
#include "tests/serialization/script.h"
#include "tests/support/errors.h"
#include "tests/support/trace_log.h"
#include "tests/support/unit_matchers.h"

namespace {

using namespace Testing;
using namespace std::string_literals;
using Por::Serialization::CreatePORSerializer;

class SerializerTest : public testing::Test {
protected:
  UnitPtr result = Nil();
  const std::unique_ptr<Por::Serialization::PorAwareSerializer> serializer =
      CreatePORSerializer(&TreeFactory(), result);
};

TEST_F(SerializerTest, ResultHoldsTheLatestCompleteConstruct) {
  EXPECT_EQ(result, nullptr);
  Play(Field("First", 1u), *serializer);
  serializer->BeginObject(MetaInfo("Second"));
  Play(Block("Inner"), *serializer);
  EXPECT_TRUE(IsSameUnit(result, Value(1u)));
  serializer->EndObject();
  EXPECT_TRUE(IsSameUnit(result, Composite({{"Inner", Composite()}})));
}

TEST_F(SerializerTest, ShapesThatOnlyTheWriterKnows) {
  const Script id = Field("ClassID", 1u);
  const Script object = Block("Object");
  const struct {
    std::vector<Script> content;
    UnitPtr shape;
  } cases[] = {
      // The later child wins.
      {{Field("A", 1u), Field("A", 2u)}, Composite({{"A", 2u}})},
      {{Field("", 1u), Field("A", 2u)}, Value(2u)},
      {{Block("list"), Field("A", 2u)}, Value(2u)},
      {{Block("optional", {Field("is_null", true), Field("value", 1u), Field("is_init", false), Field("value", 2u)})},
       WithTraits(2u, {{"IsOptional", u"optional"}, {"is_init", false}})},
      // Names that are not looked at, or not special where they stand.
      {{Block("set", {Field("any", 1u)})}, WithTrait(Array(1u), "IsContainer", u"set")},
      {{Block("auto_ptr", {Field("any", 1u)})}, WithTrait(1u, "IsReference", u"auto_ptr")},
      {{Field("item", 1u), Field("", 2u), Block("List")}, Composite({{"item", 1u}, {"", 2u}, {"List", Composite()}})},
      // Not quite polymorphic.
      {{id, object, Field("A", 2u)}, Composite({{"ClassID", 1u}, {"Object", Composite()}, {"A", 2u}})},
      {{Field("A", 2u), id, object}, Composite({{"ClassID", 1u}, {"Object", Composite()}, {"A", 2u}})},
      {{id, object, Field("ClassID", 2u)}, Composite({{"ClassID", 2u}, {"Object", Composite()}})},
      {{id, Field("Object", 2u)}, Composite({{"ClassID", 1u}, {"Object", 2u}})},
      // Texts.
      {{Field("", "cut\0off"s)}, Value(u"cut")},
      {{Field(MetaInfo("", 0, Traits({{"a\xFF", "StringValue", nullptr}}), nullptr), 1u)},
       WithTrait(1u, "a\xEF\xBF\xBD", u"")},
  };
  for (const auto& [content, shape] : cases)
    EXPECT_TRUE(IsSameUnit(Serialize(Block("Root", content)), shape));
}

TEST_F(SerializerTest, MalformedConstructsFail) {
  const Common::Error foreign = Thrown([] { Serialize(Block("optional_type", {Field("ptr_value", 1u)})); });
  EXPECT_EQ(foreign.Code(), 0xFA0019u);
  EXPECT_EQ(foreign.Tag().value, 0x5E4FAE3E3F78D378u + 521);
  EXPECT_EQ(foreign.Message(), u"The optional value 'optional_type' cannot hold an element named 'ptr_value'.");
  EXPECT_EQ(Thrown([] { Serialize(Block("raw_ptr", {Block("value")})); }).Tag().line, 414u);

  EXPECT_EQ(Thrown([] { Serialize(Block("raw_ptr")); }).Code(), Por::Errors::NullArgument);
  EXPECT_EQ(Thrown([] { Serialize(Block("optional", {Field("value", 1u)})); }).Code(), Por::Errors::NullArgument);

  const MetaInfo unknownType("A", 0, Traits({{"Is", "NumberValue", "1"}}), nullptr);
  EXPECT_EQ(Thrown([&] { Serialize(Field(unknownType, 1u)); }).Code(), Por::Errors::NullArgument);
  EXPECT_THAT(TakeAssertions(), testing::ElementsAre(testing::HasSubstr("Unknown trait value type!")));
}

TEST_F(SerializerTest, TellsTheOpenObjectAndItsInterface) {
  serializer->BeginObject(MetaInfo("Outer")).BeginObject(MetaInfo("Inner"));
  EXPECT_EQ(serializer->GetCurrentMetaInfo().name, "Inner");
  serializer->EndObject();
  EXPECT_EQ(serializer->GetCurrentMetaInfo().name, "Outer");
  EXPECT_EQ(serializer->Cast("PN3Por13Serialization18PorAwareSerializerE"), serializer.get());
}

TEST_F(SerializerTest, ClearedBufferKeepsItsStorage) {
  Por::Blob buffer{1, 2, 3};
  const uint8_t* storage = buffer.data();
  EXPECT_EQ(serializer->ClearBuffer(buffer), storage);
  EXPECT_TRUE(buffer.empty());
}

TEST_F(SerializerTest, SubjectVersionIsScopedAndNeverWritten) {
  {
    const Serialization::VersionScope outer(*serializer, 11);
    EXPECT_EQ(outer.ElementVersion(), 11u);
    EXPECT_EQ(Serialization::VersionScope(*serializer, 11).ElementVersion(), 0u);
    EXPECT_EQ(Serialization::VersionScope(*serializer, 0).ElementVersion(), 0u);
    EXPECT_EQ(serializer->GetSubjectVersion(), 11u);
    Play(Block("Root"), *serializer);
  }
  EXPECT_EQ(serializer->GetSubjectVersion(), 0u);
  EXPECT_TRUE(IsSameUnit(result, Composite()));
}

TEST_F(SerializerTest, FailedEndIsThrownByEndAndOnlyTracedByTheDestructor) {
  const MetaInfo lacksItsFlag("optional");
  EXPECT_TRUE(Thrown([&] { Serialization::ObjectScope(*serializer, lacksItsFlag).End(); }).Failed());
  EXPECT_THAT(TakeTraces(), testing::IsEmpty());

  { const Serialization::ObjectScope abandoned(*serializer, lacksItsFlag); }
  EXPECT_THAT(TakeTraces(), testing::ElementsAre(testing::Field(&Host::TraceRecord::level, 4)));
}

} // namespace
