#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

class TemporaryDirectory;

struct ProcessResult {
  int exitCode; // 128 + the signal's number when one ended it.
  std::string out;
  std::string err;
};

// Runs a program from the PATH to its end, without a shell and without input.
ProcessResult RunProcess(const std::vector<std::string>& arguments);

// The same in steps, for a test that acts on the program while it runs.
class StartedProcess {
public:
  explicit StartedProcess(const std::vector<std::string>& arguments);
  ~StartedProcess(); // Ends the program with SIGKILL if it still runs.

  pid_t Id() const { return id_; }
  ProcessResult Wait();

private:
  std::unique_ptr<TemporaryDirectory> output_;
  pid_t id_ = -1;
};

// Gives the calling thread alone no more rights than the user and the group `id`, for good: the system keeps the
// credentials of each thread apart. False, and nothing changed, when this process may not change them.
bool BecomeUser(uid_t id);

// Makes the calling thread reach the file system as the user and the group `id`, while it keeps its effective
// user, as a file server does for the client that it serves. False when this process may not change them.
bool BecomeFileSystemUser(uid_t id);

// Runs `work` to its end on a thread of its own that has become the user `id`. False, and nothing run, when this
// process may not change its credentials.
bool RunAsUser(uid_t id, const std::function<void()>& work);

// Of this process.
size_t CountOpenDescriptors();
size_t CountThreads();

} // namespace Testing
