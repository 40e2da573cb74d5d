#include "enterprise/common/logging/dml/application_logs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/common/text_encoding.h"
#include "core/common/unix/safe_close.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/posix_error.h"
#include "ext/logging_wrappers.h"

namespace Logging {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/logging/dml/application_logs"};

constexpr size_t ChunkSize = 4096;

using Stream = std::unique_ptr<FILE, decltype(&Common::SafeFclose)>;

std::vector<std::string> ListLogFiles() {
  std::string channel;
  CallForText(channel, [](char** text) { return Logging_GetDefaultChannel(text); });

  std::vector<std::string> paths;
  uint32_t count = 0;
  if (Logging_GetDWordProperty(channel.c_str(), "number-of-logs", &count, 0) != 0)
    return paths;
  for (uint32_t index = 0; index < count; ++index) {
    const std::string property = "log-file-" + std::to_string(index);
    std::string path;
    if (CallForText(path,
                    [&](char** text) { return Logging_GetProperty(channel.c_str(), property.c_str(), text, 0); }) != 0)
      break;
    paths.push_back(std::move(path));
  }
  return paths;
}

// Opens the file that `held` holds for reading, and gives -1 when that cannot be done, or reaches another file.
// Through the held descriptor's path, what is opened is that very file, known to be regular, so the open may wait
// as an open of a file does. By name, which is the one way without those paths, it is opened only while the name
// still leads there, and without waiting, should something else have taken the name since.
int OpenHeldFile(int held, const std::string& path, const struct stat& status) {
  int fd = DescriptorPathsWork() ? open(DescriptorPath(held).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY) : -1;
  if (fd == -1) {
    struct stat named {};
    if (stat(path.c_str(), &named) != 0 || !IsSameItem(named, status))
      return -1;
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd == -1)
      return -1;
  }
  struct stat opened {};
  const int flags = fstat(fd, &opened) == 0 && IsSameItem(opened, status) ? fcntl(fd, F_GETFL) : -1;
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Common::SafeClose(fd);
    return -1;
  }
  return fd;
}

// Regular files only: opening a FIFO may block for ever, and a device may never end, or do something of its own
// when opened. The host names its files, so a link counts; but what the path leads to can change at any moment, so
// the file is first held by a descriptor that opens nothing for data, and judged by that descriptor's status.
Stream OpenLogFile(const std::string& path) {
  const Common::Descriptor held(open(path.c_str(), O_PATH | O_CLOEXEC));
  struct stat status {};
  if (!held.IsOpen() || fstat(held.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return {nullptr, Common::SafeFclose};
  const int fd = OpenHeldFile(held.Get(), path, status);
  FILE* const stream = fd != -1 ? fdopen(fd, "rb") : nullptr;
  if (fd != -1 && !stream)
    Common::SafeClose(fd);
  return {stream, Common::SafeFclose};
}

} // namespace

void AddLogFile(TemporaryArchive& archive, FILE* stream, const std::string& path) {
  char chunk[ChunkSize];
  for (bool first = true;; first = false) {
    const size_t size = std::fread(chunk, 1, sizeof chunk, stream);
    if (std::ferror(stream)) {
      if (first && size == 0)
        return;
      throw MakePosixError(FileSystem::Errors::ReadFailed, Source.Tag("AddLogFile", 70), path.c_str());
    }
    // A file whose name the archive refuses is left out like one that cannot be opened.
    if (first && archive.BeginEntry(Common::FromUtf8(path.substr(path.find_last_of("/\\") + 1))).Failed())
      return;
    if (size == 0)
      return;
    archive.Write(chunk, size);
  }
}

std::vector<uint8_t> ArchiveApplicationLogs() {
  TemporaryArchive archive;
  for (const std::string& path : ListLogFiles()) {
    if (const Stream stream = OpenLogFile(path))
      AddLogFile(archive, stream.get(), path);
  }
  return archive.CloseAndReadBack();
}

} // namespace Logging
