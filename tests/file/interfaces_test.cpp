#include <functional>

#include "core/file/memory_file.h"
#include "core/file/unix/identifier.h"
#include "core/include/file/error.h"
#include "tests/support/faulty_output.h"
#include "tests/support/posix_fixture.h"
#include "tests/support/slots.h"

namespace {

using namespace FileSystem;
using Testing::Codes;
using Testing::Own;
using Testing::SomeError;
using Testing::TakeCodes;

constexpr uint32_t Earlier = 0x70001;

TEST(FileInterfaces, ShortTransfersBecomeErrorsUnlessOneIsHeld) {
  Testing::FaultyOutput output;
  output.failingWrite = 0;
  output.Write("abcd", 4);
  EXPECT_EQ(TakeCodes(output), Codes{Errors::NoSpace});

  output.failingWrite = 1;
  output.writeError = SomeError(Earlier);
  output.Write("abcd", 4);
  EXPECT_EQ(TakeCodes(output), Codes{Earlier});

  const auto empty = Common::CreateMemoryFile();
  char byte = 0;
  empty->Read(&byte, 0);
  EXPECT_FALSE(empty->Failed());
  empty->Read(&byte, 1);
  const Common::Error error = empty->TakeLastError();
  EXPECT_EQ(error.Code(), Errors::EndOfData);
  EXPECT_EQ(error.Message(), u"The end of the data has been reached.");
  EXPECT_FALSE(empty->Failed());
}

TEST(FileInterfaces, UnsupportedFileOperationsKeepAnEarlierError) {
  const auto file = Common::CreateMemoryFile();
  IoctlRequest request{IoctlCode::Dismount};
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"IOCTL", [&] { file->IOCTL(&request); }},
      {"Unlock", [&] { file->Unlock(0, 0); }},
      {"LockShared", [&] { file->LockShared(0, 0, false); }},
      {"LockExclusive", [&] { file->LockExclusive(0, 0, false); }},
  };
  for (const auto& [name, call] : operations) {
    call();
    EXPECT_STREQ(file->LastError().Tag().function, name);
    EXPECT_EQ(TakeCodes(*file), Codes{Errors::NotSupported}) << name;
    file->StoreError(SomeError(Earlier));
    call();
    EXPECT_EQ(TakeCodes(*file), Codes{Earlier}) << name;
  }
}

// The compiler gives an override a place of its own only under some return types, so the source does not show it.
TEST(DirInterfaces, OperationsKeepTheirPlaces) {
  using Testing::SlotOf;
  using Name = const char16_t*;
  EXPECT_EQ(SlotOf(&rio_dir::Clone), 7u);
  EXPECT_EQ(SlotOf(&rio_dir::IOCTL), 22u);
  EXPECT_EQ(SlotOf<ro_file*(Name, LockMode, ForWriting)>(&rio_dir::OpenFile), 31u);
  EXPECT_EQ(SlotOf<rio_file*(Name, LockMode, const AccessRights*)>(&rio_dir::Create), 37u);
  EXPECT_EQ(SlotOf<ro_dir*(Name*, ForWriting)>(&rio_dir::OpenParentDir), 40u);
  EXPECT_EQ(SlotOf(&posix_dir::Remove), 41u);
  EXPECT_EQ(SlotOf(&o_dir::OpenParentDir), 15u);
}

using DirDefaults = Testing::PosixFixture;

TEST_F(DirDefaults, UnsupportedOperationsClearTheirOutputsAndReplaceAnEarlierError) {
  uint64_t total = 1, free = 1, available = 1;
  char16_t label[] = u"xy";
  IoctlRequest request{IoctlCode::Dismount};
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"OpenSpecialDir", [&] { EXPECT_FALSE(Own(dir.rio_dir::OpenSpecialDir(SpecialDir::Temporary))); }},
      {"GetDriveSize", [&] { dir.i_dir::GetDriveSize(&total, &free, &available); }},
      {"GetVolumeLabel", [&] { dir.GetVolumeLabel(label, 1); }},
      {"GetVolumeLabel", [&] { dir.GetVolumeLabel(label + 1, 0); }},
      {"EnableNotification", [&] { dir.i_dir::EnableNotification(nullptr); }},
      {"SetDOSAttributes", [&] { dir.SetDOSAttributes(u"a", 0); }},
      {"CreateHardLink", [&] { dir.o_dir::CreateHardLink(u"a", u"b"); }},
      {"CreateSymLink", [&] { dir.o_dir::CreateSymLink(u"a", u"b"); }},
      {"SetAccessRights", [&] { dir.o_dir::SetAccessRights(u"a", nullptr); }},
      {"SetUnixPermissions", [&] { dir.o_dir::SetUnixPermissions(u"a", 0); }},
      {"SetUnixOwner", [&] { dir.o_dir::SetUnixOwner(u"a", 0, 0); }},
      {"CreateDeviceNode", [&] { dir.o_dir::CreateDeviceNode(u"a", ItemType::Fifo, 0, 0, 0); }},
      {"IOCTL", [&] { static_cast<o_dir&>(dir).IOCTL(&request); }},
  };
  for (const auto& [name, call] : operations) {
    dir.StoreError(SomeError(Earlier));
    call();
    EXPECT_STREQ(dir.LastError().Tag().function, name);
    EXPECT_EQ(TakeCodes(dir), Codes{Errors::NotSupported}) << name;
  }
  EXPECT_EQ(total + free + available, 0u);
  EXPECT_THAT(label, testing::ElementsAre(0, u'y', 0));
}

TEST_F(DirDefaults, ResolvingLinksLeavesTheItemWhereItIs) {
  const the_identifier id(u"a", "a");
  const auto [sameDir, sameId] = dir.ResolveSymLinks(&id);
  EXPECT_EQ(dir.CompareLocation(Own(sameDir).get()), DirLocation::Same);
  EXPECT_EQ(dir.CompareIdentifiers(Own(sameId).get(), &id), 0);

  const auto [onlyDir, noId] = dir.ResolveSymLinks(nullptr);
  EXPECT_TRUE(Own(onlyDir));
  EXPECT_FALSE(Own(noId));

  struct Unclonable : file_identifier {
    file_identifier* Clone() const override { return nullptr; }
  } const unclonable;
  EXPECT_FALSE(Own(dir.ResolveSymLinks(&unclonable).first));
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::OutOfMemory});
}

} // namespace
