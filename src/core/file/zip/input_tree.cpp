#include "core/file/zip/input_tree.h"

#include <new>
#include <utility>

#include "core/file/zip/input/directory.h"
#include "core/include/file/error.h"

namespace FileZ {

std::unique_ptr<si_dir> OpenZippedDirectory(std::unique_ptr<ri_file> archive, const char* codePage,
                                            Common::Error& error) {
  try {
    if (!TreeSource.Check(archive != nullptr, "archive", 1170))
      throw FileSystem::MakeError(FileSystem::Errors::OpenFailed, TreeSource.Tag("OpenZippedDirectory", 1171));
    auto root = std::make_unique<ZippedRootDirectory>(std::make_shared<LowLevel::CodepageConverter>(codePage), 0);
    error = root->AddArchive(std::move(archive));
    if (!error.Failed())
      return root;
  } catch (const Common::Error& failure) {
    error = failure;
  } catch (const std::bad_alloc&) {
    error = FileSystem::MakeError(FileSystem::Errors::OutOfMemory, TreeSource.Tag("OpenZippedDirectory", 1172));
  }
  return nullptr;
}

} // namespace FileZ
