/*
 * Reads and writes unit values through the typed accessors and checks how each reacts to a value
 * of another kind. The strict getters and setters throw, the fail-safe reads hand back a fallback
 * silently, and the reporting read tells an ErrorHandler before it falls back. Two tests drain the
 * trace log, because what a call logs, or does not log, is part of what they check.
 */
#include "enterprise/common/por/util/value_access.h"

#include <gmock/gmock.h>

#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "tests/support/errors.h"
#include "tests/support/trace_log.h"
#include "tests/support/units.h"

namespace Por::Util {
namespace {

using namespace Testing;

TEST(ValueAccess, NothingConvertsBetweenKinds) {
  const UnitPtr word = Value(uint16_t{1});
  SetValue(*word, uint16_t{2});

  // The stored 1 would fit a dword, yet the read throws: kinds are compared, not ranges.
  const Common::Error read = Thrown([&] { GetValue<uint32_t>(*word); });
  EXPECT_EQ(read.Code(), 0xFA000Au);
  EXPECT_EQ(read.Tag().line, 62u);
  EXPECT_EQ(read.Message(), u"A value of type 'dword' was expected, but the value is of type 'word'.");

  // 3u is a 32-bit literal, so the word unit refuses it and keeps the 2 written before.
  const Common::Error written = Thrown([&] { SetValue(*word, 3u); });
  EXPECT_EQ(written.Code(), 0xFA000Au);
  EXPECT_EQ(written.Tag().line, 50u);
  EXPECT_EQ(GetValue<uint16_t>(*word), 2);
}

TEST(ValueAccess, GettersThrowModuleErrorsAndVisitorsPlainOnes) {
  EXPECT_THROW(GetValue<bool>(*Nil()), ModuleError);
  try {
    GetArrayValue(*Composite());
    FAIL();
  } catch (const Common::Error& error) {
    // Caught by reference, the error keeps its dynamic type, so a class derived from Common::Error
    // would land here too but fail this check.
    EXPECT_EQ(typeid(error), typeid(Common::Error));
    EXPECT_EQ(error.Message(), u"A value of type 'array' was expected, but the value is of type 'composite'.");
  }
}

TEST(ValueAccess, MismatchErrorTracesTheStackFirst) {
  const Common::Error error = Detail::MakePropertyTypeMismatchError("Size", Kind::DWord, 20);
  EXPECT_EQ(error.Message(), u"The property 'Size' should be of type 'dword', but is of type '20'.");
  EXPECT_EQ(error.NumberParam("TraceLevel"), 1u);

  const auto traces = TakeTraces();
  // One heading record plus 1 to 32 stack frames makes 2 to 33 records.
  ASSERT_THAT(traces.size(), testing::AllOf(testing::Ge(2u), testing::Le(33u)));
  EXPECT_EQ(traces[0].text, "Stack logging from 'Por::Util::Detail::MakePropertyTypeMismatchError'");
  EXPECT_THAT(traces[1].text, testing::StartsWith("Stack frame 0: '"));
  EXPECT_THAT(traces, testing::Each(testing::Field(&Host::TraceRecord::level, 2)));
}

TEST(ValueAccess, FailSafeReadsAndCastsAreSilent) {
  const std::u16string failSafe = u"fail-safe";
  const UnitPtr composite = Composite();
  // Addresses are compared because the fallback comes back by reference, not as a copy, so it has
  // to outlive the result.
  EXPECT_EQ(&GetValueOr<std::u16string>(*composite, failSafe), &failSafe);
  EXPECT_EQ(GetValueOr<std::u16string>(*Value(u"own"), failSafe), u"own");
  // The dword 1 is not widened to 64 bits; the mismatch yields the fallback 7.
  EXPECT_EQ(GetValueOr<uint64_t>(*Value(1u), 7), 7u);
  EXPECT_EQ(AsArray(*composite), nullptr);
  EXPECT_EQ(AsComposite(std::as_const(*composite)), &GetCompositeValue(*composite));
  EXPECT_THAT(TakeTraces(), testing::IsEmpty());
}

TEST(ValueAccess, ErrorHandlerHearsOfAMismatchAndMayLetTheReadGoOn) {
  struct MockHandler : ErrorHandler {
    MOCK_METHOD(void, PropertyNotFound, (const Name&), (override));
    MOCK_METHOD(void, PropertyTypeMismatch, (const Name&, uint32_t, uint32_t), (override));
    MOCK_METHOD(void, PropertyProcessingError, (const Name&, const Common::Error&), (override));
  };
  testing::StrictMock<MockHandler> handler;
  // No expectation is set yet, so the strict mock would fail the test if a matching read reported
  // anything.
  EXPECT_TRUE(GetValueOrReport<bool>(*Value(true), handler, "Flag"));
  EXPECT_CALL(handler, PropertyTypeMismatch(Name("Text"), 13, 1));
  EXPECT_EQ(GetValueOrReport<std::u16string>(*Value(true), handler, "Text", u"fail-safe"), u"fail-safe");
}

TEST(ValueAccess, ArrayIsCopiedOutUpToTheFirstForeignElement) {
  std::vector<uint32_t> values;
  // Elements are appended as they are read, so 1 and 2 survive the throw at u"x" and 3 is not
  // reached. The second call gets no array and throws without adding its 4.
  ArrayToIterator<uint32_t, decltype(std::back_inserter(values))> append(std::back_inserter(values));
  EXPECT_EQ(Thrown([&] { ForEachArrayElement(*Array(1u, 2u, u"x", 3u), append); }).Code(), Errors::TypeMismatch);
  EXPECT_EQ(Thrown([&] { ForEachArrayElement(*Value(4u), append); }).Code(), Errors::TypeMismatch);
  EXPECT_THAT(values, testing::ElementsAre(1, 2));
}

} // namespace
} // namespace Por::Util
