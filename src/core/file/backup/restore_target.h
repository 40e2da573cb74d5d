#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/file/backup/chunk_format.h"

namespace RestoreHelpers {

// What a file system changes through a file that the restore holds open, so that the change reaches that file
// whatever has its name by then. Each answers its failure.
class OpenFileChanges {
public:
  // Whether the changes can go through this file; those of any other go by the item's name.
  virtual bool Reaches(const o_file& file) const = 0;
  virtual Common::Error SetOwner(o_file& file, uint32_t uid, uint32_t gid) const = 0;
  virtual Common::Error SetMode(o_file& file, uint32_t mode) const = 0;

protected:
  ~OpenFileChanges() = default;
};

// What a file system changes through an item other than a file that the restore holds once it has made it, so
// that the change reaches that item whatever has its name by then. Each answers its failure.
class HeldItemChanges {
public:
  // Takes hold of what has the item's name now: an item of `type` that the restore has just made, or found there
  // when `made` is false. Fails, holding nothing, when it is another item.
  virtual Common::Error Hold(ItemType type, bool made) = 0;
  // Whether the changes can go through a held item; those of any other go by the item's name.
  virtual bool Holds() const = 0;
  virtual Common::Error SetOwner(uint32_t uid, uint32_t gid) const = 0;
  virtual Common::Error SetMode(uint32_t mode) const = 0;
  // In milliseconds since 1970.
  virtual Common::Error SetTimes(int64_t modification, int64_t access) const = 0;

protected:
  ~HeldItemChanges() = default;
};

// The item that a restore brings back, and the restore's sticky error. An item is created once, and only ever
// as one type. If the error is still held at destruction, the item is removed, unless it is a directory.
class RestoreTarget final : public file_object {
public:
  // Borrows all four. Without `changes`, the owner and the mode of a file are set by its name; without `held`,
  // those and the times of any other item.
  RestoreTarget(o_dir& dir, const char16_t* name, const OpenFileChanges* changes, HeldItemChanges* held = nullptr)
      : dir_(dir), name_(name), changes_(changes), held_(held) {}
  ~RestoreTarget() override;

  // Each creates the item unless that has been done, and tells whether it now exists with this type.
  bool MayCreateFile();
  bool MayCreateDirectory();
  bool MayCreateNode(ItemType type, uint32_t mode, DeviceNumbers numbers);
  bool MayCreateSymLink(const char16_t* target);

  bool IsCreated() const { return type_.has_value(); }

  // Null unless the item is a file.
  o_file* File() const { return file_.get(); }

  // What the directory does not support is no failure. Each change is skipped while an error is held.
  void SetAttributes(uint32_t attributes);
  void SetTimes(ItemTimes times);
  void SetOwnerAndMode(const ItemHeader& header);

  // Drops the held error, and gives the item its mode without the set-ID bits if that can be done.
  void WaiveOwnerAndMode(const ItemHeader& header);

  // Whether the medium takes it is of no consequence.
  void OfferExtraValue(uint32_t value);

  // Puts the held error, a change that was refused, to the callback as a question about the item's security; the
  // answer without a callback is to go on.
  BackupCallback::Answer Ask4SecurityWriting(const RestoreContext& context) const;

private:
  template <typename Create>
  bool MayCreate(ItemType type, Create create);

  template <typename Change>
  void ChangeIfSupported(Change change);
  template <typename Change>
  void ChangeHeldIfSupported(Change change);
  bool ThroughFile() const;
  bool ThroughHeld() const;
  void SetMode(uint32_t mode);

  // Of what already has the name, as far as the directory can tell.
  std::optional<ItemType> ExistingType();

  o_dir& dir_;
  const char16_t* const name_;
  const OpenFileChanges* const changes_;
  HeldItemChanges* const held_;
  std::optional<ItemType> type_;
  std::unique_ptr<o_file> file_;
};

} // namespace RestoreHelpers
