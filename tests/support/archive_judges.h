#pragma once

// Readers that share no code with ours, as the judges of what we write.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace Testing {

// Only SevenZip reads split archives. Name the volume that ends in ".zip".
enum class Judge { Unzip, SevenZip, Bsdtar };
inline constexpr Judge AllJudges[] = {Judge::Unzip, Judge::SevenZip, Judge::Bsdtar};

// Contents by path in UTF-8. The path of a directory ends in '/'.
using FileTree = std::map<std::string, std::string>;

// Our records name DOS as their origin, so unzip takes a local name outside ASCII for DOS text in spite of the UTF-8
// flag. It warns that the central name differs, and goes on with that, which is right.
inline bool OnlyWarnsOfLocalNames(const ProcessResult& result) {
  std::istringstream lines(result.out + result.err);
  bool warned = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("mismatching \"local\" filename") != std::string::npos)
      warned = true;
    else if (!line.ends_with("\"central\" filename version") && !line.starts_with("At least one warning"))
      return false;
  }
  return warned && result.exitCode == 1;
}

// Runs a program in a UTF-8 locale. Any other warning is a failure.
inline testing::AssertionResult RunArchiver(std::vector<std::string> command) {
  const std::string program = command.front();
  command.insert(command.begin(), {"env", "LC_ALL=C.UTF-8"});
  const ProcessResult result = RunProcess(command);
  const bool clean = result.exitCode == 0 && result.err.empty() && result.out.find("WARNING") == std::string::npos;
  if (clean || OnlyWarnsOfLocalNames(result))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << program << " ended with " << result.exitCode << ":\n"
                                     << result.out << result.err;
}

// Whether the judge reads every entry without a complaint.
inline testing::AssertionResult Accepts(Judge judge, const std::filesystem::path& archive) {
  if (judge == Judge::Unzip)
    return RunArchiver({"unzip", "-tq", archive});
  if (judge == Judge::SevenZip)
    return RunArchiver({"7z", "t", archive});
  return RunArchiver({"bsdtar", "-xOf", archive});
}

// What the judge makes of the archive. A complaint fails the test.
inline FileTree Extract(Judge judge, const std::filesystem::path& archive) {
  const TemporaryDirectory target;
  if (judge == Judge::Unzip)
    EXPECT_TRUE(RunArchiver({"unzip", "-q", archive, "-d", target.Path()}));
  else if (judge == Judge::SevenZip)
    EXPECT_TRUE(RunArchiver({"7z", "x", "-o" + target.Path().string(), archive}));
  else
    EXPECT_TRUE(RunArchiver({"bsdtar", "-xf", archive, "-C", target.Path()}));

  FileTree tree;
  for (const auto& item : std::filesystem::recursive_directory_iterator(target.Path())) {
    const std::string path = item.path().lexically_relative(target.Path());
    if (item.is_directory())
      tree[path + '/'];
    else
      tree[path] = ReadFile(item.path());
  }
  return tree;
}

// What unzip makes of an archive in memory.
inline FileTree Unzip(std::string_view bytes) {
  const TemporaryDirectory directory;
  WriteFile(directory / "archive.zip", bytes);
  return Extract(Judge::Unzip, directory / "archive.zip");
}

} // namespace Testing
