/*
 * Pins down the binary layout of the unit interfaces and the behavior of kinds, layers and names.
 * The layout tests turn member pointers into table positions and compare the lists with 1, 2, 3
 * and so on; several lists run on from the View interface through the ones that extend it. Another
 * test sends 17 units, one per kind, through the layers, and the last two check how a Name hashes,
 * compares and keeps its text.
 */
#include <gmock/gmock.h>

#include <array>
#include <bit>
#include <numeric>

#include "enterprise/common/por/builder/unit_builder.h"
#include "enterprise/common/por/header_constants.h"
#include "enterprise/common/por/plain/plain_object.h"
#include "enterprise/common/por/visit.h"
#include "enterprise/common/por/walk/unit_walker.h"
#include "tests/support/units.h"

namespace Por {
namespace {

using namespace Testing;

// The position of a virtual operation behind the destructor, counted from 1, read from the Itanium ABI's form of
// a member pointer: 1 plus the offset into the virtual table, which starts with two destructors.
template <typename Signature, typename Class>
size_t Slot(Signature Class::*operation) {
  // With pointers of 8 bytes, the first operation lies 16 bytes into the table, so its member
  // pointer holds 17; 17 / 8 is 2, and less 1 gives slot 1. The next holds 25 and gives 2. The
  // division drops the added 1. The cast compiles only while a member pointer is exactly two
  // words, and the result has a meaning for virtual operations only.
  return std::bit_cast<std::array<size_t, 2>>(operation)[0] / sizeof(void*) - 1;
}

void ExpectCountingFromOne(const std::vector<size_t>& slots) {
  // The expected list takes its length from the slots, so the check covers order and gaps but not
  // completeness: an operation declared behind the last listed one goes unnoticed, while one
  // declared between two listed ones shifts the rest and fails.
  std::vector<size_t> expected(slots.size());
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(slots, expected);
}

// The host calls by slot, so moving a declaration breaks it without breaking any other test.
TEST(Interfaces, OperationsStandInTheAgreedOrder) {
  namespace V = View;
  namespace M = Modification;
  namespace C = Construction;
  using VUnits = ItemProcessor<const V::Unit>&;
  using MUnits = ItemProcessor<M::Unit>&;
  using CUnits = ItemProcessor<C::Unit>&;
  using MProperties = ItemProcessor<M::Property>&;
  using CProperties = ItemProcessor<C::Property>&;
  using Traits = ItemProcessor<const V::Trait>&;

  // A derived interface appends its new operations to the table it inherits, so the count runs on:
  // View takes 1 and 2, Modification 3, Construction 4 and 5. Where a name is overloaded, the
  // explicit signature picks the declaration whose slot is read.
  ExpectCountingFromOne({Slot(&V::Unit::Accept), Slot(&V::Unit::traits), Slot<void(M::UnitWriter&)>(&M::Unit::Accept),
                         Slot<void(C::UnitBuilder&)>(&C::Unit::Accept), Slot<C::Traits&()>(&C::Unit::traits)});
  ExpectCountingFromOne({Slot(&V::ScalarValue<int>::Get), Slot(&M::ScalarValue<int>::Set)});
  ExpectCountingFromOne({Slot(&V::ComplexValue<Blob>::Get), Slot(&M::ComplexValue<Blob>::Set)});
  ExpectCountingFromOne({Slot(&V::Property::name), Slot(&V::Property::unit), Slot<C::Unit&()>(&C::Property::unit)});
  ExpectCountingFromOne({Slot(&V::Trait::name), Slot(&V::Trait::unit)});
  ExpectCountingFromOne({Slot<void(Traits) const>(&V::Traits::ForEach),
                         Slot<void(const Name&, Traits) const>(&V::Traits::ForEach), Slot(&C::Traits::Add),
                         Slot(&C::Traits::Remove)});
  // Overloads that take a processor of another layer are new functions, not overrides, and so get
  // slots of their own. View fills 1 to 6, Modification 7 to 17, and Construction begins at 18.
  ExpectCountingFromOne({Slot(&V::ArrayValue::IsEmpty),
                         Slot(&V::ArrayValue::Size),
                         Slot(&V::ArrayValue::First),
                         Slot(&V::ArrayValue::Last),
                         Slot(&V::ArrayValue::At),
                         Slot<void(VUnits) const>(&V::ArrayValue::ForEach),
                         Slot(&M::ArrayValue::Clear),
                         Slot(&M::ArrayValue::InsertCopy),
                         Slot(&M::ArrayValue::RemoveAt),
                         Slot<bool(MUnits)>(&M::ArrayValue::First),
                         Slot<bool(MUnits)>(&M::ArrayValue::Last),
                         Slot(&M::ArrayValue::AppendCopy),
                         Slot(&M::ArrayValue::PrependCopy),
                         Slot(&M::ArrayValue::RemoveLast),
                         Slot(&M::ArrayValue::RemoveFirst),
                         Slot<bool(uint64_t, MUnits)>(&M::ArrayValue::At),
                         Slot<void(MUnits)>(&M::ArrayValue::ForEach),
                         Slot(&C::ArrayValue::Insert),
                         Slot<bool(CUnits)>(&C::ArrayValue::First),
                         Slot<bool(CUnits)>(&C::ArrayValue::Last),
                         Slot(&C::ArrayValue::Append),
                         Slot(&C::ArrayValue::Prepend),
                         Slot<bool(uint64_t, CUnits)>(&C::ArrayValue::At),
                         Slot<void(CUnits)>(&C::ArrayValue::ForEach)});
  ExpectCountingFromOne({Slot(&V::CompositeValue::ForEach), Slot(&V::CompositeValue::Find),
                         Slot(&V::CompositeValue::iterator), Slot<void(MProperties)>(&M::CompositeValue::ForEach),
                         Slot<bool(const Name&, MProperties)>(&M::CompositeValue::Find),
                         Slot<void(CProperties)>(&C::CompositeValue::ForEach),
                         Slot<bool(const Name&, CProperties)>(&C::CompositeValue::Find), Slot(&C::CompositeValue::Set),
                         Slot(&C::CompositeValue::Remove),
                         Slot<PropertyIterator<C::Property>()>(&C::CompositeValue::iterator)});

  // The pack runs from 0 to KindCount - 1, so the overload for kind k must stand in slot k + 1. A
  // reader's declarations therefore have to follow the numbers of the kinds.
  []<uint32_t... Kinds>(std::integer_sequence<uint32_t, Kinds...>) {
    ExpectCountingFromOne({Slot<void(V::Layer::Value<Kinds>&)>(&V::UnitReader::Visit)...});
  }
  (std::make_integer_sequence<uint32_t, KindCount>{});
  // Stored + 1 skips kind 0, nil, which has no value to pass and is made by CreateNil in slot 1.
  // Kind 1 then stands in slot 2, and so on up to Kind::Error; arrays and composites start without
  // a value and have their own operations behind these.
  []<uint32_t... Stored>(std::integer_sequence<uint32_t, Stored...>) {
    using Factory = C::UnitFactory;
    ExpectCountingFromOne({Slot(&Factory::CreateNil),
                           Slot<UnitPtr(Passed<TypeOfKind<Stored + 1>>)>(&Factory::Create)...,
                           Slot(&Factory::CreateArray), Slot(&Factory::CreateComposite), Slot(&Factory::CreateTrait),
                           Slot(&Factory::CreateProperty)});
  }
  (std::make_integer_sequence<uint32_t, Kind::Error>{});
}

TEST(Interfaces, BuildersWalkersAndPlainObjectsKeepTheirOrderToo) {
  using B = Util::UnitBuilder;
  // Here too kind k stands in slot k + 1: nil in 1 and composite, kind 16, in 17. The operations
  // that belong to no kind come behind them.
  ExpectCountingFromOne({Slot(&B::Nil),    Slot(&B::Boolean),   Slot(&B::Byte),     Slot(&B::SByte),  Slot(&B::Word),
                         Slot(&B::SWord),  Slot(&B::DWord),     Slot(&B::SDWord),   Slot(&B::QWord),  Slot(&B::SQWord),
                         Slot(&B::Double), Slot(&B::Blob),      Slot(&B::Guid),     Slot(&B::String), Slot(&B::Error),
                         Slot(&B::Array),  Slot(&B::Composite), Slot(&B::Property), Slot(&B::Trait),  Slot(&B::End),
                         Slot(&B::Result)});
  using W = Util::UnitWalker;
  // The walker puts four operations in front of the kinds, which moves kind k to slot k + 5: nil
  // to 5 and composite to 21.
  ExpectCountingFromOne({Slot(&W::Begin),    Slot(&W::End),    Slot(&W::Property), Slot(&W::Trait),  Slot(&W::Nil),
                         Slot(&W::Boolean),  Slot(&W::Byte),   Slot(&W::SByte),    Slot(&W::Word),   Slot(&W::SWord),
                         Slot(&W::DWord),    Slot(&W::SDWord), Slot(&W::QWord),    Slot(&W::SQWord), Slot(&W::Double),
                         Slot(&W::Blob),     Slot(&W::Guid),   Slot(&W::String),   Slot(&W::Error),  Slot(&W::Array),
                         Slot(&W::Composite)});
  ExpectCountingFromOne({Slot(&ErrorHandler::PropertyNotFound), Slot(&ErrorHandler::PropertyTypeMismatch),
                         Slot(&ErrorHandler::PropertyProcessingError)});
  ExpectCountingFromOne({Slot(&BaseObject::Clone), Slot(&BaseObject::DefaultValue)});
}

TEST(Interfaces, EveryLayerVisitsTheKindOfTheUnitOnce) {
  // A row's position is the number expected for its kind, so rows can't be reordered, and a new
  // kind belongs at the position of its number.
  const std::pair<const char16_t*, UnitPtr> units[] = {{u"nil", Nil()},
                                                       {u"boolean", Value(true)},
                                                       {u"byte", Value(uint8_t{})},
                                                       {u"sbyte", Value(int8_t{})},
                                                       {u"word", Value(uint16_t{})},
                                                       {u"sword", Value(int16_t{})},
                                                       {u"dword", Value(0u)},
                                                       {u"sdword", Value(0)},
                                                       {u"qword", Value(uint64_t{})},
                                                       {u"sqword", Value(int64_t{})},
                                                       {u"double", Value(0.0)},
                                                       {u"blob", Value(Blob{})},
                                                       {u"guid", Value(Common::Guid{})},
                                                       {u"string", Value(u"")},
                                                       {u"error", Value(Common::Error{})},
                                                       {u"array", Array()},
                                                       {u"composite", Composite()}};
  uint32_t kind = 0;
  for (const auto& [name, unit] : units) {
    std::vector<uint32_t> visited;
    // The kind is taken from the static type that the visitor is called with, so it tells which
    // overload was chosen, not what the unit says of itself.
    const auto record = [&](auto& value) { visited.push_back(KindOfValue<decltype(value)>); };
    Visit(*unit, record);
    Visit<Modification::Layer>(*unit, record);
    Visit<Construction::Layer>(*unit, record);
    // Exactly three entries also prove that no layer called the visitor twice or left it out.
    EXPECT_THAT(visited, testing::ElementsAre(kind, kind, kind));
    EXPECT_EQ(Util::GetValueTypeIndex(*unit), kind);
    // The counter moves on here, after its last use for this unit; a later check in the loop would
    // already see the next kind.
    EXPECT_EQ(Util::ValueTypeName(kind++), name);
    EXPECT_FALSE(Util::HasTraits(*unit));
  }
  // Composite is 16, so 17 is the first number without a name. Such numbers come back as unsigned
  // decimal text instead of raising an error.
  EXPECT_EQ(Util::ValueTypeName(17), u"17");
  EXPECT_EQ(Util::ValueTypeName(0xFFFFFFFF), u"4294967295");
}

TEST(Name, LiteralsAreHashedAndOnlyTextIsCompared) {
  EXPECT_EQ(Name("abc").Hash(), 0x28253CA30C4ACu);
  EXPECT_EQ(Name("").Hash(), 0x9E3779B9u);
  // The byte counts as 255. Read as a signed char it would be -1 and give a hash below that of the
  // empty name.
  EXPECT_EQ(HashName("\xFF", 1), 0x9E3779B9u + 0xFF);
  EXPECT_EQ(Constants::ChannelID.Hash(), 0u);

  // This constant has the hash 0 and still equals a name made from the same text, so equality must
  // not be decided by comparing hashes.
  EXPECT_TRUE(Constants::ChannelID == "ChannelID");
  // Order goes by unsigned bytes: 0x5A before 0x61, and 0x7A before 0xC3. With signed characters
  // 0xC3 would be negative and come first.
  EXPECT_TRUE(Name("Z") < "a" && Name("z") < "\xC3\xA4");
}

TEST(Name, CopiesShareALiteralAndOutliveAnOwner) {
  // Static storage matters, because names may keep pointing at these characters instead of copying
  // them.
  static constexpr char Literal[] = "literal";
  // The three lengths cover an empty text, one that fits inside a string object and one on the
  // heap, where a dangling pointer would show up differently.
  for (const std::string text : {"", "short", "too long to lie inside a string object"}) {
    auto original = std::make_unique<Name>(text);
    Name copy = *original;
    Name assigned = Literal;
    assigned = *original;
    // The original is first emptied by the move and then destroyed, so the copies have to hold the
    // text by themselves.
    const Name moved = std::move(*original);
    original.reset();
    EXPECT_EQ(copy.Text(), text);
    EXPECT_EQ(assigned.Text(), text);
    EXPECT_EQ(moved.Text(), text);

    // This goes the other way: a name that held an owned text takes a literal. The next check
    // compares addresses, not characters, to show that a further copy still points at the literal
    // itself.
    copy = Literal;
    EXPECT_EQ(static_cast<const void*>(Name(std::as_const(copy)).Text()), Literal);
  }
}

} // namespace
} // namespace Por
