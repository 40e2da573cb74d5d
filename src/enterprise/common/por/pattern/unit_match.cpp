/*
 * Decides whether a unit satisfies a pattern by descending both trees together. MatchUnit compares
 * the kinds, then finds the functions for the pattern's traits in PatternTable and calls them with
 * the source and the trait's unit. A composite goes on to its properties, which lead back to
 * MatchUnit, as the operators Or and Not do. A source that does not fit is mostly a plain false,
 * while an unusable operand throws.
 */
#include "enterprise/common/por/pattern/unit_match.h"

#include <string>
#include <string_view>

#include "core/common/format_message.h"
#include "core/common/wildcard.h"
#include "enterprise/common/por/access/const_data_accessor.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"

namespace Por {
namespace {

using Util::CompareUnits;
using Util::HasTrait;
using Util::HasTraitWithValue;
using Util::IsSameType;
using View::Unit;

constexpr Common::SourceFile Source{"enterprise/common/por/unit_match"};

void Validate(bool condition, Common::MessageKey message, const char* function, uint32_t line) {
  if (!condition)
    throw ModuleError(Common::Error(Errors::InvalidPattern, message, Source.Tag(function, line)));
}

bool IsString(const Unit& unit) { return Util::GetValueTypeIndex(unit) == Kind::String; }
// Callers test IsString first.
const std::u16string& TextOf(const Unit& unit) { return Util::GetValue<std::u16string>(unit); }

// A host's operand lends each bound only until the next lookup in it, so a bound is looked up where it is used.
bool BetweenPattern(const Unit& source, const Unit& operand) {
  const ConstDataAccessor bounds(&operand);
  const auto bound = [&](const Name& key) -> const Unit& { return bounds.Get(key).GetUnit(); };
  const uint32_t kind = Util::GetValueTypeIndex(bound("To"));
  // Checked before the source is looked at, so bounds of different kinds throw whatever the source
  // is. Both ends count: with From 3 and To 7, a source of 3 or 7 matches and 8 does not.
  Validate(Util::GetValueTypeIndex(bound("From")) == kind, BetweenOperandKindsKey, "ValidateBetweenPattern", 60);
  return Util::GetValueTypeIndex(source) == kind && CompareUnits(source, bound("From")) >= 0 &&
         CompareUnits(source, bound("To")) <= 0;
}

// An operand that carries the trait "AnyValue" asks just for the presence of "Source"; otherwise
// the value of that trait must fit the operand too.
bool SourcePattern(const Unit& source, const Unit& operand) {
  return HasTrait(operand, "AnyValue") ? HasTrait(source, "Source") : HasTraitWithValue(source, "Source", operand);
}

// The choices are whole patterns with conditions of their own, and one match is enough. An empty
// list sets no restriction and accepts every source, so it is tested apart from the search.
bool OrPattern(const Unit& source, const Unit& operand) {
  return GetArraySize(operand) == 0 ||
         ForEachElement(GetArrayValue(operand), [&](const Unit& choice) { return MatchUnit(source, choice); });
}

bool LikePattern(const Unit& source, const Unit& operand) {
  Validate(IsString(operand), TypeMismatchKey, "ValidateLikePattern", 144);
  const auto isLike = [&](const Unit& unit) {
    return IsString(unit) && Common::WildcardMatch(TextOf(unit), TextOf(operand), u'%', u'_');
  };
  // A searchable source matches when one of its elements does. Elements that are not strings count
  // as no match, whereas an operand that is not a string has already thrown.
  return Util::IsSearchable(source) ? ForEachElement(GetArrayValue(source), isLike) : isLike(source);
}

// A plain prefix test, case included: "ab" accepts "abc" and "ab" itself, and an empty operand
// accepts every string.
bool DirectRelativePattern(const Unit& source, const Unit& operand) {
  Validate(IsString(operand), TypeMismatchKey, "DirectRelativePattern", 201);
  return IsString(source) && TextOf(source).starts_with(TextOf(operand));
}

// Here a source that is no array throws instead of failing to match. One shared value is enough.
bool HasIntersectionPattern(const Unit& source, const Unit& operand) {
  Validate(Util::IsArray(source), TypeMismatchKey, "HasIntersectionPattern", 264);
  Validate(Util::IsArray(operand), TypeMismatchKey, "HasIntersectionPattern", 267);
  return ForEachElement(GetArrayValue(source), [&](const Unit& item) { return ArrayContainsValue(operand, item); });
}

using PatternFunction = bool (*)(const Unit& source, const Unit& operand);

struct Pattern {
  std::string_view name;
  PatternFunction function;
};

// The helpers take the array first, so the argument order sets the direction: "In" looks for the
// source in the operand's array, "IncludedInArray" for the operand in the source's. The ordering
// operators test the type before they compare, so a source of another type is no match.
constexpr Pattern PatternTable[] = {
    {"AnyValue", [](const Unit&, const Unit&) { return true; }},
    {"EqualValue", Util::AreValuesEqual},
    {"Greater", [](const Unit& s, const Unit& o) { return IsSameType(s, o) && CompareUnits(s, o) > 0; }},
    {"GreaterEqual", [](const Unit& s, const Unit& o) { return IsSameType(s, o) && CompareUnits(s, o) >= 0; }},
    {"Less", [](const Unit& s, const Unit& o) { return IsSameType(s, o) && CompareUnits(s, o) < 0; }},
    {"LessEqual", [](const Unit& s, const Unit& o) { return IsSameType(s, o) && CompareUnits(s, o) <= 0; }},
    {"Between", BetweenPattern},
    {"In", [](const Unit& s, const Unit& o) { return ArrayContains(o, s); }},
    {"ValueIn", [](const Unit& s, const Unit& o) { return ArrayContainsValue(o, s); }},
    {"IncludedInArray", ArrayContains},
    {"ValueIncludedInArray", ArrayContainsValue},
    {"Is", [](const Unit& s, const Unit& o) { return HasTraitWithValue(s, "Is", o); }},
    {"PrimaryKey", [](const Unit& s, const Unit& o) { return HasTraitWithValue(s, "PrimaryKey", o); }},
    {"ForeignKey", [](const Unit& s, const Unit& o) { return HasTraitWithValue(s, "ForeignKey", o); }},
    {"Source", SourcePattern},
    {"Not", [](const Unit& s, const Unit& o) { return !MatchUnit(s, o); }},
    {"Or", OrPattern},
    {"Like", LikePattern},
    {"DirectRelative", DirectRelativePattern},
    {"HasIntersection", HasIntersectionPattern},
};

// Compares the exact text and not Hash, which is 0 for a Name that owns its characters. An unknown
// operator throws, so a misspelt one is not taken for an unmet condition.
PatternFunction GetPatternByName(const Name& name) {
  for (const Pattern& pattern : PatternTable) {
    if (pattern.name == name.Text())
      return pattern.function;
  }
  throw ModuleError(Common::Error(Errors::InvalidPattern, Common::FormatMessage(NoSuchPatternKey, name.Text()),
                                  Source.Tag("GetPatternByName", 312)));
}

// Looks for a condition that fails and negates the answer, so all must hold and a pattern without
// traits passes.
bool MeetsConditions(const Unit& source, const Unit& pattern) {
  return !ForEachTrait(pattern, [&](const View::Trait& condition) {
    return !GetPatternByName(condition.name())(source, condition.unit());
  });
}

bool MatchProperties(const View::CompositeValue& source, const View::CompositeValue& pattern) {
  return !ForEachProperty(pattern, [&](const View::Property& wanted) {
    const View::Property* const found = Util::FindProperty(source, wanted.name());
    // A missing property fails even where the pattern's unit is a bare nil, so such a nil asks
    // that the property exist, with any value.
    return !found || !MatchUnit(found->unit(), wanted.unit());
  });
}

} // namespace

bool MatchUnit(const Unit& source, const Unit& pattern) {
  // Every call takes one level, so properties, Or choices and Not operands all draw on the same
  // MaxNesting.
  const NestingGuard nesting;
  const bool hasConditions = Util::HasTraits(pattern);
  if (!hasConditions && Util::GetValueTypeIndex(pattern) == Kind::Nil)
    return true;
  // The kind of the pattern itself counts, not that of its operands: an "In" pattern for strings
  // is a string with an array as operand. GetCompositeValue below relies on this test, since it
  // reads the source as a composite once the pattern is one.
  if (!IsSameType(source, pattern) || !MeetsConditions(source, pattern))
    return false;
  if (const View::CompositeValue* const properties = AsComposite(pattern))
    return MatchProperties(Util::GetCompositeValue(source), *properties);
  // With conditions present, the pattern's own value just gives the kind. A pattern of value 0
  // with "Greater" 5 accepts 9, although 9 is not 0.
  return hasConditions || Util::AreValuesEqual(source, pattern);
}

} // namespace Por
