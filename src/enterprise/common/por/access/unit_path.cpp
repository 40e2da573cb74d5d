#include "enterprise/common/por/access/unit_path.h"

#include <algorithm>
#include <string_view>

#include "core/common/number_text.h"
#include "core/common/text_encoding.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"

namespace Por {
namespace {

constexpr std::u16string_view EscapedDot = u"&d;";
constexpr std::u16string_view EscapedCaret = u"&r;";

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::u16string replaced;
  size_t done = 0;
  for (size_t found = text.find(from); found != std::u16string::npos; found = text.find(from, done)) {
    replaced.append(text, done, found - done).append(to);
    done = found + from.size();
  }
  text.replace(0, done, replaced);
}

// The step to an element or a property.
template <typename Unit>
Unit* FindChild(Unit& unit, const Name& name) {
  if (Util::IsArray(unit)) {
    uint64_t index = 0;
    const bool isNumber = Common::ParseNumber(index, Common::FromUtf8(name.Text()).c_str(), 10);
    return isNumber ? GetArrayElement(unit, index) : nullptr;
  }
  auto* const property = Util::IsComposite(unit) ? Util::GetProperty(unit, name) : nullptr;
  return property ? &property->unit() : nullptr;
}

template <typename Unit, typename Step>
Unit* FollowPath(const std::u16string& path, Unit* unit, Step step) {
  const char16_t* const end = path.data() + path.size();
  for (const char16_t* begin = path.data(); unit && begin != end;) {
    const bool isTrait = *begin == u'^';
    if (IsPathSeparator(*begin) && ++begin == end)
      break;
    const char16_t* const next = FindNextPathSeparator(begin, end);
    unit = step(*unit, MakeNameFromPathSegment(begin, next), isTrait);
    begin = next;
  }
  return unit;
}

// The separator that opens the last segment, or npos when that segment has none. The last unit is never one.
size_t FindLastBoundary(const std::u16string& path) {
  for (size_t rest = path.size() - 1; rest > 0;) {
    const size_t position = --rest;
    if (!IsPathSeparator(path[position]))
      continue;
    if (position == 0 || path[position - 1] != path[position])
      return position;
    --rest;
  }
  return std::u16string::npos;
}

} // namespace

std::u16string EscapePathName(const std::u16string& name) {
  std::u16string text = name;
  ReplaceAll(text, u".", EscapedDot);
  ReplaceAll(text, u"^", EscapedCaret);
  return text;
}

void UnescapePathName(std::u16string& text) {
  ReplaceAll(text, EscapedDot, u".");
  ReplaceAll(text, EscapedCaret, u"^");
}

Name MakeNameFromPathSegment(const char16_t* begin, const char16_t* end) {
  std::u16string text(begin, end);
  UnescapePathName(text);
  return Name(Common::ToUtf8(text));
}

const char16_t* FindNextPathSeparator(const char16_t* begin, const char16_t* end) {
  if (begin != end && IsPathSeparator(*begin))
    ++begin;
  for (;;) {
    const char16_t* const separator = std::find_if(begin, end, IsPathSeparator);
    if (end - separator < 2 || separator[1] != separator[0])
      return separator;
    begin = separator + 2;
  }
}

std::u16string JoinPath(const std::u16string& path, const Name& name) { return path + MakePropertyPath(name); }

std::u16string MakePropertyPath(const Name& name) {
  return MakeRelativePath(EscapePathName(Common::FromUtf8(name.Text())));
}

std::u16string MakeRelativePath(const std::u16string& text) { return u'.' + text; }

const View::Unit* ResolvePath(const std::u16string& path, const View::Unit* start) {
  return FollowPath(path, start, [](const View::Unit& unit, const Name& name, bool isTrait) {
    return isTrait ? &Util::GetUniqueTraitByName(unit, name) : FindChild(unit, name);
  });
}

bool PathExists(const std::u16string& path, const View::Unit* start) { return ResolvePath(path, start) != nullptr; }

Construction::Unit* WalkPath(const std::u16string& path, Construction::Unit* start) {
  return FollowPath(path, start,
                    [](Construction::Unit& unit, const Name& name, bool) { return FindChild(unit, name); });
}

Name PopLastPathSegment(std::u16string& path, bool* isTrait) {
  if (path.empty() || (path.size() == 1 && IsPathSeparator(path[0])))
    return {};

  const size_t boundary = FindLastBoundary(path);
  const bool separated = boundary != std::u16string::npos;
  Name name = MakeNameFromPathSegment(path.data() + (separated ? boundary + 1 : 0), path.data() + path.size());
  if (separated && isTrait)
    *isTrait = path[boundary] == u'^';
  path.resize(separated ? boundary : 0);
  return name;
}

} // namespace Por
