#pragma once

// What a real host may lack: /proc, or a recent system call. Each change lasts for the rest of the process, so it
// is made only in the child process of a death test.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace Testing {

// Lays an empty file system over /proc, in a mount namespace of the calling thread's own. False where that cannot
// be done: an ordinary user, a system without namespaces.
bool HideProc();

// Lays a /proc over /proc that has this process's own directory as "self" but no "thread-self", as on kernels
// before that name came: descriptor paths of a thread are not to be had. False where that cannot be done.
bool HideThreadSelf();

// Makes the kernel answer the system call `number` with `errnum` to the calling thread: ENOSYS as a kernel that
// predates it, EPERM as a sandbox's filter that refuses what it does not know.
bool RemoveSystemCall(long number, int errnum = ENOSYS);

// Whether HideProc works on this system, tried in a child process.
bool CanHideProc();

// Runs `body` and writes each failure of it to standard error, which is all that the parent of a death test sees
// of its child. Whether nothing failed.
bool RunAndReport(const std::function<void()>& body);

// Runs `body` in a child process that sees no /proc and lacks `missingCalls`; whatever fails in it fails the test.
// Since the child runs the test again up to this point, the test's own objects are made anew in it.
inline void ExpectWithoutProc(const std::function<void()>& body, std::initializer_list<long> missingCalls = {}) {
  EXPECT_EXIT(
      {
        bool bare = HideProc();
        for (const long call : missingCalls)
          bare = bare && RemoveSystemCall(call);
        if (!bare) {
          std::fputs("The child could not leave out what it was asked to\n", stderr);
          std::_Exit(2);
        }
        std::_Exit(RunAndReport(body) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Runs `body` in a child process, where an abort or a crash fails the test and leaves the suite running.
inline void ExpectInChildProcess(const std::function<void()>& body) {
  EXPECT_EXIT(std::_Exit(RunAndReport(body) ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace Testing
