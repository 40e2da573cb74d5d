#include "enterprise/common/logging/dml/temporary_archive.h"

#include <unistd.h>

#include "core/common/guid.h"
#include "core/common/text_encoding.h"
#include "core/common/unix/impersonation.h"
#include "core/file/unix/current_dir.h"
#include "core/file/zip/archive_writer.h"
#include "core/include/file/error.h"
#include "enterprise/common/logging/dml/file_content.h"

namespace Logging {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/logging/dml/temporary_archive"};

constexpr AccessRights OwnerOnly{.mode = 0700};

// A second volume is wanted only after a short write. An answer is one file, so the archive fails there and then.
class SingleVolumeCallback final : public ArchiveCallback {
public:
  void Notify() override {
    if (kind == Kind::NewVolume && std::exchange(hasVolume_, true)) {
      answer = Answer::Cancel;
      error = FileSystem::MakeError(FileSystem::Errors::NoSpace, Source.Tag("Notify", 30));
    }
  }

private:
  bool hasVolume_ = false;
};

std::u16string NewGuidText() {
  Common::Guid guid;
  guid.Create(Common::Guid::RandomKind);
  return Common::FromUtf8(guid.ToString());
}

std::unique_ptr<rio_dir> OpenTemporaryDir() {
  const std::unique_ptr<rio_dir> current = OpenCurrentDir();
  std::unique_ptr<rio_dir> temporary(current->OpenSpecialDir(SpecialDir::Temporary));
  ThrowTakenError(*current);
  return temporary;
}

} // namespace

// The process id tells an operator whose it was, should the host die with a request under way.
TemporaryArchive::PrivateDirectory::PrivateDirectory(const std::u16string& fileName)
    : name_(Common::FromUtf8("logaddons-" + std::to_string(getpid()) + "-") + NewGuidText()),
      filePath_(name_ + u'/' + fileName), parent_(OpenTemporaryDir()) {
  // Fails when the name exists, so the directory cannot be one that somebody else has prepared.
  parent_->CreateDir(name_.c_str(), &OwnerOnly);
  ThrowTakenError(*parent_);
}

TemporaryArchive::PrivateDirectory::~PrivateDirectory() {
  parent_->Remove(filePath_.c_str());
  parent_->RemoveDir(name_.c_str());
}

TemporaryArchive::TemporaryArchive() : directory_(NewGuidText() + NewGuidText() + u".zip") {
  const Common::ImpersonationRemover ownIdentity;
  auto callback = std::make_unique<SingleVolumeCallback>();
  callback->Reset();

  Common::Error error;
  writer_ = FileZ::CreateMultiFileZipArchiveWriter(&directory_.Parent(), directory_.FilePath(), std::move(callback),
                                                   {.directoryRequest = true}, error);
  if (writer_)
    root_ = FileZ::CreateZippedODirectory(writer_.get(), FileZ::CompressionLevel::Highest, "", nullptr, &error);
  if (!root_)
    throw Common::Error(error);
}

Common::Error TemporaryArchive::BeginEntry(const std::u16string& name) {
  EndEntry();
  entry_ = root_->CreateFile({.name = name});
  return root_->TakeLastError();
}

void TemporaryArchive::Write(const void* data, size_t size) {
  entry_->Write(data, size);
  ThrowTakenError(*entry_);
}

void TemporaryArchive::EndEntry() {
  if (const std::unique_ptr<o_file> entry = std::move(entry_)) {
    entry->Flush();
    ThrowTakenError(*entry);
  }
}

std::vector<uint8_t> TemporaryArchive::CloseAndReadBack() {
  EndEntry();
  root_->Flush();
  ThrowTakenError(*root_);
  writer_->Flush();
  ThrowTakenError(*writer_);
  root_.reset();
  writer_.reset();

  const std::unique_ptr<ri_file> file(directory_.Parent().OpenFile(directory_.FilePath(), LockMode::WholeFile));
  ThrowTakenError(directory_.Parent());
  return ReadWholeFile(*file);
}

} // namespace Logging
