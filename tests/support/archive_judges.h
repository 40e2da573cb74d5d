#pragma once

// Readers that share no code with ours, as the judges of what we write.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// Runs a program in a UTF-8 locale. A warning is a failure too.
inline testing::AssertionResult RunArchiver(std::vector<std::string> command) {
  const std::string program = command.front();
  command.insert(command.begin(), {"env", "LC_ALL=C.UTF-8"});
  const ProcessResult result = RunProcess(command);
  if (result.exitCode == 0 && result.err.empty() && result.out.find("WARNING") == std::string::npos)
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

} // namespace Testing
