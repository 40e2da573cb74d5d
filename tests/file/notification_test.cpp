/*
 * Watches temporary directories through EnableNotification and checks when a listener is called
 * and when it is disposed of. A Hearing outlives the listener it makes and collects the calls and
 * the disposal, which may come from another thread, through events and an atomic count. Tests
 * change a directory until the listener is heard, then resume, replace or turn off the
 * notification. The last two do the same through a directory that comes from a loaded library, and
 * then unload it.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "core/common/unix/event.h"
#include "core/file/unix/notification.h"
#include "core/file/unix/posix_dir.h"
#include "core/include/file/change_listener.h"
#include "core/include/file/error_codes.h"
#include "host/components/loaded_module.h"
#include "tests/support/failing_threads.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

// What happened to a listener, which itself belongs to whoever holds a reference.
struct Hearing {
  ChangeListener* NewListener() { return new Listener(*this); }

  std::function<void(i_dir&)> onChange = [](i_dir&) {};
  std::function<void()> onDisposal = [] {};
  std::atomic<int> calls{0};
  Common::Event called{false, false};
  // Waited for more than once, by a test and again by ~Watched, so it has to stay set.
  Common::Event disposed{true, false};

private:
  struct Listener final : ChangeListener {
    explicit Listener(Hearing& owner) : hearing(owner) {}

    // The event comes last, so whoever has waited for it knows that onDisposal is over as well.
    ~Listener() override {
      hearing.onDisposal();
      hearing.disposed.Set();
    }

    void DirectoryChanged(i_dir* dir) override {
      hearing.onChange(*dir);
      // Counted before the event is set, so a test that wakes up sees this call in the count.
      ++hearing.calls;
      hearing.called.Set();
    }

    Hearing& hearing;
  };
};

// Waits for the last reference to go before its hearing does.
struct Watched : Hearing {
  // Runs before the members of Hearing are destroyed, which the listener still refers to. Without
  // an earlier Start() there is no listener to dispose of, and the wait would not end.
  ~Watched() {
    dir.reset();
    disposed.Wait();
  }

  void Start() { dir->EnableNotification(NewListener()); }

  const Testing::TemporaryDirectory place;
  std::optional<posix_dir> dir{place.Path()};
};

// The first look at a directory cannot be seen from outside, so this goes on until a later one has found a change.
void ChangeUntilHeard(const fs::path& path, Hearing& hearing) {
  do
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
  while (!hearing.called.Wait(20));
}

TEST(Notification, AChangeIsReportedOnceAndAgainAfterResuming) {
  Watched quiet;
  Watched watched;
  Watched last;
  watched.onChange = [&](i_dir& changed) { EXPECT_EQ(changed.GetDirPath(), (watched.place / "").u16string()); };
  for (Watched* each : {&quiet, &watched, &last})
    each->Start();
  ChangeUntilHeard(watched.place.Path(), watched);

  Testing::WriteFile(watched.place / "new", "");
  // The report from the directory started last shows that watching went on after the new file
  // appeared. A count of 1 for the other one is then more than a lack of time.
  ChangeUntilHeard(last.place.Path(), last);
  EXPECT_EQ(watched.calls, 1);

  // Nothing is changed after this call: the file made while the notification was paused is what
  // gets reported.
  watched.dir->ResumeNotification();
  watched.called.Wait();
  EXPECT_EQ(watched.calls, 2);
  EXPECT_EQ(quiet.calls, 0);

  quiet.dir.reset();
  fs::remove_all(watched.place.Path());
  watched.dir->ResumeNotification();
  watched.called.Wait();
}

TEST(Notification, AListenerMayTurnItOffAndOutlivesItsCall) {
  Watched other;
  Watched watched;
  watched.onChange = [&](i_dir&) {
    watched.dir->ResumeNotification();
    watched.dir->EnableNotification(nullptr);
    // The listener has just been turned off from within its own call and must survive until that
    // call returns.
    EXPECT_FALSE(watched.disposed.Wait(0));
  };
  // Disposal calls back into another directory, which would hang if a lock needed there were held
  // meanwhile.
  watched.onDisposal = [&] { other.dir->EnableNotification(nullptr); };
  other.Start();
  watched.Start();
  ChangeUntilHeard(watched.place.Path(), watched);
  watched.disposed.Wait();
  EXPECT_TRUE(other.disposed.Wait(0));
}

TEST(Notification, AnotherListenerReplacesTheFirst) {
  Watched watched;
  watched.Start();
  Hearing second;
  ChangeListener* listener = second.NewListener();
  watched.dir->EnableNotification(listener);
  // Passing the listener already in use must not dispose of it.
  watched.dir->EnableNotification(listener);
  EXPECT_TRUE(watched.disposed.Wait(0));
  EXPECT_FALSE(second.disposed.Wait(0));
  // The second hearing is destroyed before the watched directory, so the directory has to let go
  // of its listener here.
  watched.dir.reset();
  EXPECT_TRUE(second.disposed.Wait(0));
}

TEST(Notification, TheTimeOfDayIsInMilliseconds) {
  const auto now = [] { return std::chrono::system_clock::now().time_since_epoch() / std::chrono::milliseconds(1); };
  const uint64_t before = now();
  const uint64_t time = GetCurrentTimeMs();
  EXPECT_GE(time, before);
  EXPECT_LE(time, static_cast<uint64_t>(now()));
}

class NotificationInPlugIn : public testing::Test {
protected:
  void Unload() {
    // The object's code lies in the library, so it must go before the library does.
    dir_.reset();
    probe_.reset();
    // RTLD_NOLOAD loads nothing and gives null unless the library is still in memory.
    EXPECT_EQ(dlopen(PROBE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_TRUE(hearing_.disposed.Wait(0));
  }

  Hearing hearing_;
  const Testing::TemporaryDirectory place_;
  std::optional<Host::SharedObject> probe_{PROBE_PATH};
  std::unique_ptr<i_dir> dir_{probe_->Get<i_dir*(const char*)>("ProbeOpenDir")(place_.Path().c_str())};
};

TEST_F(NotificationInPlugIn, UnloadingWaitsForAListenerThatIsStillBusy) {
  Common::Event never(true, false);
  // Nobody sets this event. The wait merely draws out the disposal, so that unloading starts while
  // the listener is still busy.
  hearing_.onDisposal = [&] { never.Wait(100); };
  hearing_.onChange = [&](i_dir&) { dir_->EnableNotification(nullptr); };
  dir_->EnableNotification(hearing_.NewListener());
  ChangeUntilHeard(place_.Path(), hearing_);
  Unload();
}

TEST_F(NotificationInPlugIn, AThreadThatCannotStartIsAnErrorAndIsTriedAgain) {
  ChangeListener* listener = hearing_.NewListener();
  {
    const Testing::FailingThreads failing;
    dir_->EnableNotification(listener);
    EXPECT_EQ(dir_->LastError().Code(), FileSystem::Errors::OpenFailed);
  }
  // The same pointer is used again, so the failed attempt must have left the listener alive.
  dir_->EnableNotification(listener);
  EXPECT_FALSE(dir_->Failed());
  Unload();
}

} // namespace
