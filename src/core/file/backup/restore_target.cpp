/*
 * Creates the item that a restore brings back and then applies its metadata by one of three
 * routes: the open file, the held item, or the name in the directory. Creation goes through
 * MayCreate, which fixes the type and so, together with the open file, determines the route; the
 * changes therefore belong after it. Failures collect in the object's own sticky error, which
 * holds back further owner, mode, time and attribute changes and tells the destructor to remove
 * the item.
 */
#include "core/file/backup/restore_target.h"

#include <string>

#include "core/include/file/error.h"
#include "core/include/file/requests.h"

using namespace FileSystem;

namespace RestoreHelpers {
namespace {

constexpr Common::SourceFile Source{"core/file/backup/restore_target"};

// For a node whose mode the backup does not know.
constexpr uint32_t OwnerOnlyMode = 0600;

// Set-user-ID is 04000 and set-group-ID is 02000.
constexpr uint32_t SetIdBits = 06000;

} // namespace

RestoreTarget::~RestoreTarget() {
  // The file is closed first, since some systems refuse to remove one that is open.
  file_.reset();
  // The type is set only after a creation succeeded, so an existing link that made MayCreateFile
  // fail is left where it is.
  if (Failed() && type_ && type_ != ItemType::Directory) {
    dir_.Remove(name_);
    dir_.TakeLastError();
  }
}

// The first success fixes the type. Later calls for the same type create nothing and return true,
// while another type is taken as a corrupted backup. True does not mean free of errors: when Hold
// fails, the type stands and the error is held.
template <typename Create>
bool RestoreTarget::MayCreate(ItemType type, Create create) {
  if (!type_) {
    bool made = true;
    const Common::Error error = create(made);
    if (error.Failed()) {
      StoreError(error);
    } else {
      type_ = type;
      // At once, before another can swap something else in for what was made. Whatever has the name when that
      // fails is removed like anything made by a restore that fails.
      if (held_ && type != ItemType::File)
        StoreError(held_->Hold(type, made));
    }
  } else if (type_ != type) {
    StoreError(MakeError(Errors::Corrupted, Source.Tag("MayCreate", 37)));
  }
  return type_ == type;
}

bool RestoreTarget::MayCreateFile() {
  return MayCreate(ItemType::File, [&](bool&) {
    // Creating opens what is there. An earlier restore may have left a link to anywhere, or a device.
    const ItemType existing = ExistingType().value_or(ItemType::File);
    // The range test depends on the order of the ItemType values. An unknown type counts as a
    // file, so a directory that cannot be read still accepts new files.
    if (existing >= ItemType::CharacterDevice && existing <= ItemType::SymLink)
      return MakeError(Errors::AlreadyExists, Source.Tag("MayCreate", 47));
    file_.reset(dir_.Create(name_, LockMode::WholeFile, nullptr));
    return dir_.TakeLastError();
  });
}

bool RestoreTarget::MayCreateDirectory() {
  return MayCreate(ItemType::Directory, [&](bool& made) {
    dir_.CreateDir(name_, nullptr);
    const Common::Error error = dir_.TakeLastError();
    // Hold must know whether this call made the directory or found it. One that was already there
    // is usable, so AlreadyExists becomes success unless the name is known to belong to something
    // else.
    made = !error.Failed();
    const bool usable =
        error.Code() == Errors::AlreadyExists && ExistingType().value_or(ItemType::Directory) == ItemType::Directory;
    return usable ? Common::SuccessError : error;
  });
}

bool RestoreTarget::MayCreateNode(ItemType type, uint32_t mode, DeviceNumbers numbers) {
  return MayCreate(type, [&](bool&) {
    dir_.CreateDeviceNode(name_, type, mode == i_dir::iterator::Unknown ? OwnerOnlyMode : mode, numbers.deviceMajor,
                          numbers.deviceMinor);
    return dir_.TakeLastError();
  });
}

bool RestoreTarget::MayCreateSymLink(const char16_t* target) {
  return MayCreate(ItemType::SymLink, [&](bool&) {
    dir_.CreateSymLink(name_, target);
    return dir_.TakeLastError();
  });
}

std::optional<ItemType> RestoreTarget::ExistingType() {
  auto* readable = dynamic_cast<i_dir*>(&dir_);
  if (!readable)
    return std::nullopt;
  const std::unique_ptr<i_dir::iterator> item(readable->GetIterator(name_));
  // Looking up a name that does not exist may leave an error in the directory, which would
  // otherwise be mistaken for a failure of the creation that follows.
  readable->TakeLastError();
  return item ? std::optional(item->FileType()) : std::nullopt;
}

template <typename Change>
void RestoreTarget::ChangeIfSupported(Change change) {
  if (Failed())
    return;
  change();
  if (const Common::Error error = dir_.TakeLastError(); error.Code() != Errors::NotSupported)
    StoreError(error);
}

// Follows the same rule as ChangeIfSupported, but for changes that return their error instead of
// leaving it in the directory.
template <typename Change>
void RestoreTarget::ChangeHeldIfSupported(Change change) {
  if (Failed())
    return;
  if (const Common::Error error = change(); error.Code() != Errors::NotSupported)
    StoreError(error);
}

bool RestoreTarget::ThroughFile() const { return file_ && changes_ && changes_->Reaches(*file_); }

bool RestoreTarget::ThroughHeld() const { return !file_ && held_ && held_->Holds(); }

void RestoreTarget::SetAttributes(uint32_t attributes) {
  ChangeIfSupported([&] { dir_.SetDOSAttributes(name_, attributes); });
}

void RestoreTarget::SetTimes(ItemTimes times) {
  // A modification time of 0 counts as absent, and the creation time stands in for it. With
  // modification 0 and creation 5000, both the modification and the access time become 5000.
  const int64_t modified = times.modification != 0 ? times.modification : times.creation;
  if (ThroughHeld()) {
    ChangeHeldIfSupported([&] { return held_->SetTimes(modified, modified); });
  } else if (!file_) {
    SetItemTimesRequest request{
        .name = name_, .modificationTime = modified, .creationTime = times.creation, .accessTime = modified};
    ChangeIfSupported([&] { dir_.IOCTL(&request); });
  } else if (!Failed()) {
    SetFileTimesRequest request{.modificationTime = modified, .creationTime = times.creation, .accessTime = modified};
    file_->IOCTL(&request);
    StoreError(file_->TakeLastError());
  }
}

void RestoreTarget::SetOwnerAndMode(const ItemHeader& header) {
  // The owner goes first: changing it clears the set-ID bits, and they must not be set for the wrong one.
  if (ThroughFile())
    ChangeHeldIfSupported([&] { return changes_->SetOwner(*file_, header.uid, header.gid); });
  else if (ThroughHeld())
    ChangeHeldIfSupported([&] { return held_->SetOwner(header.uid, header.gid); });
  else
    ChangeIfSupported([&] { dir_.SetUnixOwner(name_, header.uid, header.gid); });
  // Taken as a mode, "not known" would grant everything to everybody.
  if (header.mode != i_dir::iterator::Unknown)
    SetMode(header.mode);
}

void RestoreTarget::WaiveOwnerAndMode(const ItemHeader& header) {
  // SetMode does nothing while an error is held, so the refusal has to be dropped first.
  TakeLastError();
  // Left with the mode that it was created with, a private file would be open to everybody.
  if (header.mode != i_dir::iterator::Unknown) {
    // The owner may not be the intended one, and a set-ID program would run with the wrong
    // identity: 04755 becomes 0755. An error from this attempt is dropped too, as it would make
    // the destructor remove the item.
    SetMode(header.mode & ~SetIdBits);
    TakeLastError();
  }
}

void RestoreTarget::SetMode(uint32_t mode) {
  if (ThroughFile())
    ChangeHeldIfSupported([&] { return changes_->SetMode(*file_, mode); });
  else if (ThroughHeld())
    ChangeHeldIfSupported([&] { return held_->SetMode(mode); });
  else
    ChangeIfSupported([&] { dir_.SetUnixPermissions(name_, mode); });
}

void RestoreTarget::OfferExtraValue(uint32_t value) {
  if (file_) {
    SetFileExtraValueRequest request{.value = value};
    file_->IOCTL(&request);
    // Taking the error out keeps it from being blamed on the next operation on the same file; the
    // directory branch does likewise.
    file_->TakeLastError();
  } else {
    ItemExtraValueRequest request{{IoctlCode::SetItemExtraValue}, name_, value};
    dir_.IOCTL(&request);
    dir_.TakeLastError();
  }
}

// The held error is only copied in as the cause, so it still stands after the answer until
// WaiveOwnerAndMode or another call takes it. If the directory cannot be read, the question shows
// the bare name.
BackupCallback::Answer RestoreTarget::Ask4SecurityWriting(const RestoreContext& context) const {
  if (!context.callback)
    return BackupCallback::Answer::Ignore;

  const auto* readable = dynamic_cast<const i_dir*>(&dir_);
  const char16_t* dirPath = readable ? readable->GetDirPath() : nullptr;
  const std::u16string path = std::u16string(dirPath ? dirPath : u"") + name_;
  return context.callback->Ask(
      MakeError(Errors::SecurityNotRestored, Source.Tag("Ask4SecurityWriting", 140)).SetCause(LastError()),
      path.c_str());
}

} // namespace RestoreHelpers
