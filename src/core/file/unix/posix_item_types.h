/*
 * Translates between item types and the type bits of a mode, in both directions over one table.
 */
#pragma once

#include <sys/stat.h>

#include <optional>

#include "core/include/file/dir.h"

// How the type bits of a mode spell each type of item.
struct PosixItemType {
  ItemType type;
  mode_t bits;
};

inline constexpr PosixItemType PosixItemTypes[] = {
    {ItemType::File, S_IFREG},      {ItemType::CharacterDevice, S_IFCHR}, {ItemType::BlockDevice, S_IFBLK},
    {ItemType::Fifo, S_IFIFO},      {ItemType::Socket, S_IFSOCK},         {ItemType::SymLink, S_IFLNK},
    {ItemType::Directory, S_IFDIR},
};

constexpr std::optional<ItemType> ItemTypeOf(mode_t mode) {
  for (const PosixItemType& known : PosixItemTypes) {
    // The mask removes the permissions, so 0100644 matches S_IFREG. Whole patterns are compared
    // because they share bits: S_IFBLK contains those of S_IFDIR. A mode of 0 matches nothing.
    if (known.bits == (mode & S_IFMT))
      return known.type;
  }
  return std::nullopt;
}

constexpr std::optional<mode_t> TypeBitsOf(ItemType type) {
  for (const PosixItemType& known : PosixItemTypes) {
    if (known.type == type)
      return known.bits;
  }
  return std::nullopt;
}
