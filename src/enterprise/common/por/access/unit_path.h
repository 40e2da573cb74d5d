#pragma once

// A path names a unit relative to another. Each segment is "." and the name of a property or the index of an element,
// or "^" and the name of a trait; the first "." may be left out. The empty path names the start itself.
//
// In a name "." is written "&d;" and "^" is written "&r;". "&" has no escape, so a name that holds one of these two
// sequences cannot be spelled. A doubled separator, and one that follows a segment's own, is part of the name.

#include <string>

#include "enterprise/common/por/construction.h"

namespace Por {

std::u16string EscapePathName(const std::u16string& name);
void UnescapePathName(std::u16string& text);

// The unescaped name between the two positions.
Name MakeNameFromPathSegment(const char16_t* begin, const char16_t* end);

constexpr bool IsPathSeparator(char16_t unit) { return unit == u'.' || unit == u'^'; }
inline bool IsPathDot(const std::u16string& text) { return text.starts_with(u'.'); }

// Where the segment that starts at `begin` ends.
const char16_t* FindNextPathSeparator(const char16_t* begin, const char16_t* end);

std::u16string JoinPath(const std::u16string& path, const Name& name);
std::u16string MakePropertyPath(const Name& name);

// The text is taken as path syntax, not escaped.
std::u16string MakeRelativePath(const std::u16string& text);

// Null for a null start, a missing property, an index that is no number and a step into a plain value. An index past
// the end and a trait that is missing or not unique throw. The unit is what the container of the last step lent, and
// stays valid until the next call on that container.
const View::Unit* ResolvePath(const std::u16string& path, const View::Unit* start);
bool PathExists(const std::u16string& path, const View::Unit* start);

// ResolvePath for a change. Traits cannot be changed, so "^" counts as ".".
Construction::Unit* WalkPath(const std::u16string& path, Construction::Unit* start);

// Takes the last segment off the path and returns its name. `isTrait` may be null, and is set only when the segment
// has a separator. The empty path and a lone separator stay as they are and give the empty name.
Name PopLastPathSegment(std::u16string& path, bool* isTrait);

} // namespace Por
