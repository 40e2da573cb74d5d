/*
 * Checks the objects that give typed access to a composite unit through declared fields. Two small
 * types, one derived from the other, are declared for the purpose; objects are made either empty
 * from a factory or over given data. The tests follow a field from its default with a Nil mark
 * through reading and writing to the copy, then cover sharing of data, error handlers, absent
 * parts and the registry of types.
 */
#include <gtest/gtest.h>

#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/plain/plain_type.h"
#include "tests/support/errors.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;

// The order of the fields in Declare is the order of the properties in the declared tree. The
// using lines at the end make the inherited accessors public for the tests.
class Note : public PlainType<Note> {
public:
  using PlainType::PlainType;
  static constexpr char16_t ClassName[] = u"Test::Note";
  static inline const Field<uint32_t> Id{"Id", FieldRole::PrimaryKey};
  static inline const Field<std::u16string> Text{"Text"};
  static inline const Field<AnyUnit> Extra{"Extra"};

  static Builder DeclareClass(Builder builder) { return Declare(std::move(builder), Id, Text, Extra); }

  using PlainObject::Get;
  using PlainObject::Has;
  using PlainObject::Set;
};

// Declares no fields of its own, so its tree has those of Note and differs by one more Is trait.
class Memo : public PlainType<Memo, Note> {
public:
  using PlainType::PlainType;
  static constexpr char16_t ClassName[] = u"Test::Memo";
};

PlainObjectData DataOf(UnitPtr unit, ErrorHandler* handler = nullptr) {
  // The data takes over the unit. Without a handler, errors are thrown.
  return {std::move(unit), &GetDefaultUnitFactory(), handler};
}

TEST(PlainObject, NewObjectIsItsTypesDeclaration) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  // A field that nobody has touched holds its type's default and a Nil mark; a primary key has a
  // trait for its role as well.
  const UnitPtr fields = Composite({{"Id", WithTrait(WithTrait(0u, "Nil"), "PrimaryKey")},
                                    {"Text", WithTrait(u"", "Nil")},
                                    {"Extra", WithTrait(Nil(), "Nil")}});
  Util::AddTrait(*fields, "Is", Value(u"Test::Note"), GetDefaultUnitFactory());
  EXPECT_EQ(Shown(&Note::Declaration()), Shown(fields));

  // Extends the same expected tree, so it has to come after the comparison with Note. A derived
  // type keeps the Is trait of its base and adds its own.
  Util::AddTrait(*fields, "Is", Value(u"Test::Memo"), GetDefaultUnitFactory());
  const Memo memo(GetDefaultUnitFactory());
  EXPECT_EQ(Shown(memo.Clone()), Shown(fields));
  EXPECT_EQ(Shown(&memo.DefaultValue()), Shown(fields));
  // The qualified call goes past any override to the base version, which hands out the type's
  // shared declaration itself and not a copy.
  EXPECT_EQ(&memo.BaseObject::DefaultValue(), &Memo::Declaration());
}

TEST(PlainObject, OnlyFieldsThatWereReadOrWrittenAreCopied) {
  Note note(GetDefaultUnitFactory());
  EXPECT_FALSE(note.Has(Note::Id));
  // Reading counts as use: it returns the default 0 and clears the mark, so Has changes its answer
  // and the field appears in the copy below. Text was not touched and is left out.
  EXPECT_EQ(note.Get(Note::Id), 0u);
  EXPECT_TRUE(note.Has(Note::Id));
  note.Set(Note::Extra, Array(1));
  EXPECT_EQ(
      Shown(note.CopyWithoutNilMarks()),
      Shown(WithTrait(Composite({{"Id", WithTrait(0u, "PrimaryKey")}, {"Extra", Array(1)}}), "Is", u"Test::Note")));

  // Leaving Text out of the copy did not take it from the object, where it can still be set.
  note.Set(Note::Text, u"x");
  EXPECT_EQ(note.Get(Note::Text), u"x");
}

TEST(PlainObject, ObjectsShareTheirDataButNotTheUnitItWasCopiedFrom) {
  const UnitPtr source = Composite({{"Id", 1u}});
  const PlainObjectData data(*source, &GetDefaultUnitFactory(), nullptr);
  // The first object is gone after this statement. The second one sees the 2 because both refer to
  // the same data, which was copied from the source when it was made.
  Note(data).Set(Note::Id, 2);
  EXPECT_EQ(Note(data).Get(Note::Id), 2u);
  EXPECT_EQ(Shown(source), Shown(Composite({{"Id", 1u}})));
}

TEST(PlainObject, UnfitPropertiesThrowByDefault) {
  Note note(DataOf(Composite({{"Id", u"x"}})));
  // Asking for a missing property is no error; only reading it is.
  EXPECT_FALSE(note.Has(Note::Text));
  EXPECT_EQ(Thrown([&] { note.Get(Note::Text); }).Code(), Errors::PropertyNotFound);
  EXPECT_EQ(Thrown([&] { note.Get(Note::Id); }).Message(),
            u"The property 'Id' should be of type 'dword', but is of type 'string'.");
  EXPECT_EQ(Thrown([&] { note.Set(Note::Id, 1); }).Code(), Errors::TypeMismatch);
  // The default handler wraps the error it is given, so the new code comes first and the cause, 7,
  // behind it.
  EXPECT_EQ(CodesOf(Thrown([&] { note.Handler().PropertyProcessingError("Id", SomeError(7)); })),
            (Codes{Errors::NotAvailable, 7}));

  // Writing adds a property that is missing, although writing one of another kind throws.
  note.Set(Note::Text, u"added");
  EXPECT_EQ(note.Get(Note::Text), u"added");
}

TEST(PlainObject, HandlerThatReturnsLeavesTheDefault) {
  // The handler must outlive the object, whose data points to it, and is therefore declared first.
  struct Lenient final : ErrorHandler {
    void PropertyNotFound(const Name& property) override { heard += property.Text(); }
    void PropertyTypeMismatch(const Name& property, uint32_t, uint32_t) override { heard += property.Text(); }
    void PropertyProcessingError(const Name&, const Common::Error&) override {}
    std::string heard;
  } handler;
  Note note(DataOf(Composite({{"Id", u"x"}}), &handler));
  // Once the handler returns, reading goes on with the default of the field's type: 0 for a string
  // in Id and an empty text for the missing property. Each read is reported once.
  EXPECT_EQ(note.Get(Note::Id), 0u);
  EXPECT_EQ(note.Get(Note::Text), u"");
  EXPECT_EQ(handler.heard, "IdText");
}

TEST(PlainObject, MissingMemberIsNamedAtItsFirstUse) {
  // Gives the function named in the error's tag, or an empty text for another code, so that a
  // wrong kind of error fails as well.
  const auto raiser = [](auto call) {
    const Common::Error error = Thrown(call);
    return error.Code() == Errors::NotAvailable ? error.Tag().function : "";
  };
  // Null members are accepted when the object is made and complained about only by the call that
  // needs them. Copying a unit into the data needs the factory at once, so the last case throws in
  // the constructor.
  const BaseObject empty(PlainObjectData(nullptr, nullptr, nullptr));
  EXPECT_STREQ(raiser([&] { empty.Clone(); }), "Factory");
  EXPECT_STREQ(raiser([&] { empty.CopyWithoutNilMarks(); }), "Factory");
  EXPECT_STREQ(raiser([&] { empty.Branch(); }), "Branch");
  EXPECT_STREQ(raiser([&] { empty.Root(); }), "Root");
  EXPECT_STREQ(raiser([&] { empty.DefaultValue(); }), "DefaultValue");
  EXPECT_STREQ(raiser([] { PlainObjectData(*Nil(), nullptr, nullptr); }), "Factory");
}

TEST(PlainTypeRegistry, LastRegistrationOfANameHolds) {
  // Registers the name of Memo twice, and one entry for it must remain. The whole registry is
  // compared, so a type registered elsewhere in the process would fail this test.
  RegisterPlainType(Memo::ClassName, Note::DeclareClass);
  Note::Register();
  Memo::Register();
  EXPECT_EQ(GetRegisteredPlainTypes(),
            (PlainTypes{{u"Test::Memo", Memo::DeclareClass}, {u"Test::Note", Note::DeclareClass}}));
}

} // namespace
} // namespace Por
