#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Testing {

struct ProcessResult {
  int exitCode; // 128 + the signal's number when one ended it.
  std::string out;
  std::string err;
};

// Runs a program from the PATH to its end, without a shell and without input.
ProcessResult RunProcess(const std::vector<std::string>& arguments);

// Of this process.
size_t CountOpenDescriptors();
size_t CountThreads();

} // namespace Testing
