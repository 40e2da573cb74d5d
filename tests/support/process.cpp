#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>
#include <thread>

#include "tests/support/temporary_directory.h"

namespace Testing {

ProcessResult RunProcess(const std::vector<std::string>& arguments) { return StartedProcess(arguments).Wait(); }

StartedProcess::StartedProcess(const std::vector<std::string>& arguments)
    : output_(std::make_unique<TemporaryDirectory>()) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (*output_ / "out").c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (*output_ / "err").c_str(), O_WRONLY | O_CREAT, 0600);
  const int error = posix_spawnp(&id_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), arguments[0]);
}

StartedProcess::~StartedProcess() {
  if (id_ > 0) {
    kill(id_, SIGKILL);
    Wait();
  }
}

ProcessResult StartedProcess::Wait() {
  int status = 0;
  while (waitpid(id_, &status, 0) == -1 && errno == EINTR) {
  }
  id_ = -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(*output_ / "out"),
          ReadFile(*output_ / "err")};
}

// The C library's calls would change every thread of the process; the system calls change this one alone.
bool BecomeUser(uid_t id) {
  return syscall(SYS_setgroups, 0, nullptr) == 0 && syscall(SYS_setresgid, id, id, id) == 0 &&
         syscall(SYS_setresuid, id, id, id) == 0;
}

// The calls answer the earlier identity whatever happens, so each is asked again to tell whether it took.
bool BecomeFileSystemUser(uid_t id) {
  syscall(SYS_setfsgid, id);
  syscall(SYS_setfsuid, id);
  return syscall(SYS_setfsgid, -1) == static_cast<long>(id) && syscall(SYS_setfsuid, -1) == static_cast<long>(id);
}

bool RunAsUser(uid_t id, const std::function<void()>& work) {
  bool changed = false;
  std::thread([&] {
    changed = BecomeUser(id);
    if (changed)
      work();
  }).join();
  return changed;
}

size_t CountOpenDescriptors() { return ListDirectory("/proc/self/fd").size(); }
size_t CountThreads() { return ListDirectory("/proc/self/task").size(); }

} // namespace Testing
