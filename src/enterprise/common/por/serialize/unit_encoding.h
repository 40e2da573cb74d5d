#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

// The names by which serialized objects are laid out as units. The host reads and builds such units, so they are
// an external format. Names match by their exact bytes.
namespace Serialization::Tags {

// A container is an array of its children, whatever their names. They are read back as Item.
inline constexpr char Vector[] = "vector";
inline constexpr char Map[] = "map";
inline constexpr char Multimap[] = "multimap";
inline constexpr char Set[] = "set";
inline constexpr char List[] = "list";
inline constexpr char Item[] = "item";

// An optional is the unit of its Value, or nil, with the flag IsNull or IsInit as a trait.
inline constexpr char OptionalType[] = "optional_type";
inline constexpr char Optional[] = "optional";
inline constexpr char CheckedType[] = "checked_type";
inline constexpr char IsNull[] = "is_null";
inline constexpr char IsInit[] = "is_init";
inline constexpr char Value[] = "value";

// A pointer is the unit of its PtrValue, or nil. A raw one has its PtrMark as a trait.
inline constexpr char SharedPtr[] = "shared_ptr";
inline constexpr char AutoPtr[] = "auto_ptr";
inline constexpr char RawPtr[] = "raw_ptr";
inline constexpr char PtrMark[] = "ptr_mark";
inline constexpr char PtrValue[] = "ptr_value";

// A polymorphic object is the composite of its Object, with the ClassId as the trait IsPolymorph.
inline constexpr char ClassId[] = "ClassID";
inline constexpr char Object[] = "Object";

} // namespace Serialization::Tags

// The traits that tell what a unit stands for.
namespace Serialization::Markers {

inline constexpr char Version[] = "Version";         // A qword, never 0.
inline constexpr char IsContainer[] = "IsContainer"; // The container's tag.
inline constexpr char IsOptional[] = "IsOptional";   // The optional's tag.
inline constexpr char IsReference[] = "IsReference"; // The pointer's tag.
inline constexpr char IsPolymorph[] = "IsPolymorph"; // The class id.
inline constexpr char IsRecursive[] = "IsRecursive"; // Nil, on the composite that keeps nested optionals apart.
inline constexpr char IsEmpty[] = "IsEmpty";         // Nil, on the nil that stands for no unit.

} // namespace Serialization::Markers

namespace Serialization {

// What a table holds for the tag, or null.
template <typename Function, size_t Size>
Function* FindByTag(const std::pair<std::string_view, Function*> (&table)[Size], std::string_view name) {
  for (const auto& [tag, function] : table) {
    if (tag == name)
      return function;
  }
  return nullptr;
}

} // namespace Serialization
