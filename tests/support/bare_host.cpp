/*
 * Gives the calling thread a poorer view of the system, through a private mount namespace or a
 * seccomp filter, and turns the failures of a test body into text and a bool. Nothing here undoes
 * such a change, so CanHideProc tries HideProc in a forked child and reads its exit status.
 */
#include "tests/support/bare_host.h"

#include <gtest/gtest-spi.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>

namespace Testing {

bool HideProc() {
  // Private propagation comes before the tmpfs mount: with shared mounts, the empty /proc would
  // spread to the namespace this one was copied from.
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("bare", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=0555") == 0;
}

bool HideThreadSelf() {
  // A /proc of its own is mounted first, somewhere out of the way, so that this process's directory can still be
  // reached once the old one is hidden.
  char own[] = "/tmp/proc-XXXXXX";
  if (!mkdtemp(own))
    return false;
  const std::string self = std::string(own) + "/" + std::to_string(getpid());
  const bool hidden = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      mount("proc", own, "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 &&
                      mount("bare", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=0755") == 0 &&
                      mkdir("/proc/self", 0555) == 0 &&
                      mount(self.c_str(), "/proc/self", nullptr, MS_BIND | MS_REC, nullptr) == 0;
  // A lazy detach works although the bind mount on /proc/self still uses that file system. It is
  // tried after a failed step too, before the directory is removed.
  umount2(own, MNT_DETACH);
  rmdir(own);
  return hidden;
}

bool RemoveSystemCall(long number, int errnum) {
  // A matching number falls through to the errno return; any other jumps over one instruction to
  // the allow.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(errnum)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without privileges, a thread may install a filter only once it has given up gaining new ones.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// The child makes system calls only, as a child of a process with threads must.
bool CanHideProc() {
  const pid_t child = fork();
  if (child == 0)
    _exit(HideProc() ? 0 : 1);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunAndReport(const std::function<void()>& body) {
  testing::TestPartResultArray results;
  {
    // Interception ends with the inner scope, before the results are read.
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  bool passed = true;
  for (int i = 0; i < results.size(); ++i) {
    const testing::TestPartResult& result = results.GetTestPartResult(i);
    if (result.failed()) {
      std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "", result.line_number(),
                   result.message());
      passed = false;
    }
  }
  return passed;
}

} // namespace Testing
