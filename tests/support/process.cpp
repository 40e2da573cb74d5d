#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "tests/support/temporary_directory.h"

namespace Testing {

ProcessResult RunProcess(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const TemporaryDirectory output;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (output / "out").c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (output / "err").c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), arguments[0]);

  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadFile(output / "out"),
          ReadFile(output / "err")};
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
