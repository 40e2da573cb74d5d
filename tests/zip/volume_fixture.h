/*
 * Runs the multi-volume archive writer on a disk whose faults a test controls, then reads back the
 * files left in the temporary directory. A test sets the fields of disk, writes through
 * MakeWriter() and compares OnDisk() with what it expects. Between runs StartOver() comes before
 * new limits are set, since it clears those too.
 */
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/file/zip/archive_writer.h"
#include "core/file/zip/volume_requests.h"
#include "core/include/file/error_codes.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/posix_fixture.h"
#include "tests/support/trace_log.h"
#include "tests/zip/archive_builder.h"

namespace Testing {

template <typename Request>
Request Ask(file_object& object, Request request = {}) {
  // The answer comes back in the request itself, so fields the object leaves alone keep the
  // caller's values.
  object.IOCTL(&request);
  return request;
}

class VolumeFixture : public PosixFixture {
protected:
  using Files = std::map<std::string, std::string>;
  using Listener = std::function<void(ArchiveCallback&)>;

  // Writes "a.zip" on the faulty disk.
  std::unique_ptr<o_file> MakeWriter(const backupmedia::VolumeWriterOptions& options = {}, Listener listener = {},
                                     backupmedia::PacingClock& clock = backupmedia::PacingClock::System()) {
    // Starts as a failure, so the check below also proves that creation clears it.
    Common::Error error = SomeError(1);
    auto writer = FileZ::CreateMultiFileZipArchiveWriter(
        &faultyDir, u"a.zip", listener ? std::make_unique<Callback>(std::move(listener)) : nullptr, options, error,
        clock);
    EXPECT_EQ(CodesOf(error), Codes{});
    return writer;
  }

  // The files at any depth, by their paths.
  Files OnDisk() const {
    Files files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(temp.Path())) {
      // Directories are skipped, so an empty map means no files, though empty directories may
      // remain.
      if (!item.is_directory())
        files[item.path().lexically_relative(temp.Path())] = ReadFile(item.path());
    }
    return files;
  }

  // Makes the directory empty and the disk sound again.
  void StartOver() {
    // Assigned in place because faultyDir was built on this object.
    disk = {};
    for (const std::string& name : ListDirectory(temp.Path()))
      std::filesystem::remove_all(temp / name);
  }

  // Must stay declared before faultyDir, whose initializer uses it.
  FaultyDisk disk;
  FaultyDir faultyDir{temp.Path(), disk};

private:
  struct Callback final : ArchiveCallback {
    explicit Callback(Listener listener) : listener(std::move(listener)) {}
    void Notify() override { listener(*this); }

    Listener listener;
  };
};

} // namespace Testing
