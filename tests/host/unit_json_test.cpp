/*
 * Compares the host's JSON writer with nlohmann::json on the same units, byte for byte. Expected
 * turns a unit into a Json value through the recursive LibraryJson overloads and dumps it, while
 * Written sends the unit through Host::WriteJson and a string stream. The tests feed both sides
 * random units, malformed texts, numbers of many magnitudes and characters that need care at
 * shifting positions.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "core/common/error_parameters.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/visit.h"
#include "host/components/unit_json.h"
#include "host/components/value_text.h"
#include "tests/support/random_units.h"
#include "tests/support/units.h"

namespace {

using Json = nlohmann::json;

// The JSON library's rendering of a unit, which the writer must give byte for byte.
Json LibraryJson(const Por::View::Unit& unit);

// The implicit conversion to Json keeps the kind of the scalar, so true dumps as true and the
// double 100 as 100.0.
template <Por::ScalarType Scalar>
Json LibraryJson(Scalar scalar) {
  return scalar;
}

Json LibraryJson(const Common::Guid& guid) { return guid.ToString(); }
Json LibraryJson(const std::u16string& text) { return Host::EncodeUtf8(text); }

// Two upper-case digits per byte, high half first: the byte 0x1F becomes "1F", and an empty blob
// an empty string.
Json LibraryJson(const Por::Blob& bytes) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : bytes)
    text.append({Digits[byte >> 4], Digits[byte & 0xF]});
  return text;
}

Json LibraryHead(const Common::Error& error) {
  Json parameters = Json::object();
  const Common::ErrorRecord* head = error.Head();
  // Without a head there are no names, and Parameters stays an empty object. The loop relies on
  // TakeParamName shortening the list at each call.
  for (std::string_view names = head ? head->kind->GetParamNames(head) : ""; !names.empty();) {
    const std::string name(Common::Detail::TakeParamName(names));
    // Text is asked for first, then wide text; what is neither is read as a number, so the order
    // of the three matters.
    if (const char* text = error.StringParam(name.c_str()))
      parameters[name] = text;
    else if (const char16_t* wideText = error.WideStringParam(name.c_str()))
      parameters[name] = Host::EncodeUtf8(wideText);
    else
      parameters[name] = error.NumberParam(name.c_str());
  }
  return {{"Code", error.Code()}, {"Message", LibraryJson(error.Message())}, {"Parameters", std::move(parameters)}};
}

Json LibraryJson(const Common::Error& error) {
  // Causes is added last but dumps first, since nlohmann::json keeps the keys of an object sorted.
  // The writer has to give the same order.
  Json json = LibraryHead(error);
  Json& causes = json["Causes"] = Json::array();
  // The chain of causes becomes one flat list, the nearest cause first; a cause has no Causes of
  // its own.
  for (Common::Error cause = error.Cause(); cause.Failed(); cause = cause.Cause())
    causes.push_back(LibraryHead(cause));
  return json;
}

Json LibraryJson(const Por::View::Unit& unit) {
  using namespace Por::View;
  // A default Json is null, which is what the empty visitor for nil leaves in place.
  Json json;
  Por::Visit(unit, Por::Overloaded{
                       [](const NilValue&) {},
                       [&](const ArrayValue& array) {
                         // Set before the elements are visited, so that an empty array dumps as []
                         // and not as null; the composite branch does the same for {}.
                         json = Json::array();
                         Por::ForEachElement(array, [&](const Unit& element) { json.push_back(LibraryJson(element)); });
                       },
                       [&](const CompositeValue& composite) {
                         json = Json::object();
                         Por::ForEachProperty(composite, [&](const Property& property) {
                           json[property.name().Text()] = LibraryJson(property.unit());
                         });
                       },
                       [&](const auto& stored) { json = LibraryJson(stored.Get()); },
                   });
  return json;
}

std::string Expected(const Por::View::Unit& unit) {
  // The -1 keeps the output on one line, false leaves non-ASCII characters unescaped, and replace
  // writes U+FFFD for malformed UTF-8 where the default handler would throw.
  return LibraryJson(unit).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Written(const Por::View::Unit& unit) {
  Host::JsonText text;
  Host::WriteJson(unit, text);
  std::ostringstream stream;
  EXPECT_TRUE(text.WriteTo(stream));
  return stream.str();
}

TEST(UnitJson, WritesWhatTheJsonLibraryWritesForUnitsOfEveryKind) {
  for (const auto variety : {Testing::RandomUnits::Ordinary, Testing::RandomUnits::WithNaNAndEmptyNames}) {
    // The seed is fixed, so the round printed on failure leads to the same unit again.
    Testing::RandomUnits units(7, Por::GetDefaultUnitFactory(), variety);
    for (int round = 0; round < 2'000; ++round) {
      const auto unit = units.Next(4);
      ASSERT_EQ(Written(*unit), Expected(*unit)) << round;
    }
  }
}

// Names and texts that are not well formed, numbers at the edges of each notation, and texts longer than a block.
TEST(UnitJson, WritesWhatTheJsonLibraryWritesForOddTextsAndNumbers) {
  using namespace Testing;
  // Malformed sequences stand beside well-formed neighbours: ED 9F BF is the last character before
  // the surrogates, while ED A0 80 would encode a surrogate and is not valid UTF-8.
  const char* const names[] = {"\x80",
                               "a\xC3",
                               "\xC3(",
                               "\xC0\xAF",
                               "\xE0\x80\x80x",
                               "\xED\xA0\x80",
                               "\xED\x9F\xBF",
                               "\xF0\x9F\x92",
                               "\xF0\x8F",
                               "\xF4\x90\x80\x80",
                               "\xF5\x80",
                               "\xEF\xBF\xBF\xFF",
                               "\x01\x1F\x7F\"\\/"};
  // One composite takes all the names, so the order of the keys is compared along with their text.
  UnitPtr composite = Por::GetDefaultUnitFactory().CreateComposite();
  for (const char* name : names)
    Por::Util::AddProperty(*composite, Por::Name(std::string(name)), Value(std::u16string(u"v")),
                           Por::GetDefaultUnitFactory());
  EXPECT_EQ(Written(*composite), Expected(*composite));

  // The second entry passes its length because it starts with a null character, at which a plain
  // literal would end. In UTF-8 the last one takes 1,400,000 bytes, then 4, then 400,000, so
  // characters of different widths meet far into the text.
  const std::u16string texts[] = {u"\xD800", u"a\xDC00\xD800", u"\xD83D\xDCBE\xD83D",
                                  std::u16string(u"\0\b\f\n\r\t", 6),
                                  std::u16string(700'000, u'\u00E9') + u"\U0001F4BE" + std::u16string(400'000, u'x')};
  for (const std::u16string& text : texts)
    EXPECT_EQ(Written(*Value(text)), Expected(*Value(text)));

  // The double nearest to 9007199254740993 is 9007199254740992, and 5e-324 is the smallest
  // positive one; -0.0 has to keep its sign.
  const double numbers[] = {0.1,     1.5,     -0.0,   100,   1e15,   1e16,   123456789012345678.0, 1e-4,
                            1.25e-4, 1e-5,    5e-324, 1e308, 1e-308, 2.5e21, 9007199254740993.0,   0.3,
                            1e100,   -123.456};
  for (const double number : numbers)
    EXPECT_EQ(Written(*Value(number)), Expected(*Value(number))) << number;
}

// Texts are scanned in runs of plain characters: each character that needs care, at every place before, within and
// after the first runs.
TEST(UnitJson, WritesWhatTheJsonLibraryWritesWhereverACharacterNeedsCare) {
  using namespace Testing;
  // U+7FFF and U+8000 lie on both sides of the top bit of a 16-bit unit, where a signed comparison
  // would go wrong. The lone surrogates are followed by a plain letter or by the end of the text.
  const std::u16string units[] = {u"\"",     u"\\",     u"\n",     u"\x1F",      std::u16string(1, u'\0'),
                                  u"\x7F",   u"\x80",   u"\u00E9", u"\u0100",    u"\u7FFF",
                                  u"\u8000", u"\xD800", u"\xDC00", u"\U0001F4BE"};
  const std::string bytes[] = {"\"", "\\", "\n", "\x1F", std::string(1, '\0'), "\x7F", "\x80", "\xC3\xA9", "\xFF"};
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const std::u16string& unit : units) {
        // Length 3 and place 1 give "a", the character, then "bb"; place 0 puts it first and place
        // 3 last. Different letters before and after show a run that is copied from the wrong
        // side.
        const std::u16string text = std::u16string(at, u'a') + unit + std::u16string(length - at, u'b');
        ASSERT_EQ(Written(*Value(text)), Expected(*Value(text))) << length << " " << at;
      }
      for (const std::string& byte : bytes) {
        UnitPtr composite = Por::GetDefaultUnitFactory().CreateComposite();
        // Names are bytes where values are 16-bit units, so the same positions are tried again on
        // names.
        Por::Util::AddProperty(*composite, Por::Name(std::string(at, 'a') + byte + std::string(length - at, 'b')),
                               Value(true), Por::GetDefaultUnitFactory());
        ASSERT_EQ(Written(*composite), Expected(*composite)) << length << " " << at;
      }
    }
  }
}

} // namespace
