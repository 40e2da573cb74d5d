#include "core/file/unix/notification.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/common/unix/mutex.h"
#include "core/common/unix/thread.h"
#include "core/file/unix/posix_dir.h"
#include "core/include/file/change_listener.h"
#include "core/include/file/error.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/notification"};

constexpr uint32_t RoundMilliseconds = 1000;
constexpr uint32_t MinPauseMilliseconds = 100;

// A modification time, in seconds and nanoseconds.
using Stamp = std::pair<int64_t, int64_t>;
constexpr Stamp NotLookedAt{0, -1};
constexpr Stamp NotExaminable{0, -2};

Stamp StampOf(const posix_dir& directory) {
  struct stat status;
  if (stat(directory.GetNativePath().c_str(), &status) != 0)
    return NotExaminable;
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

struct ListenerReleaser {
  void operator()(ChangeListener* listener) const noexcept { listener->Release(); }
};

// Never dropped under the lock: the listener's destructor may well destroy a directory that is watching.
using ListenerReference = std::unique_ptr<ChangeListener, ListenerReleaser>;

ListenerReference Share(ChangeListener& listener) {
  listener.AddRef();
  return ListenerReference(&listener);
}

} // namespace

// Belongs to its directory. The polling thread touches it under the lock only.
struct NotificationRecord {
  explicit NotificationRecord(const posix_dir& watched) : directory(watched) {}

  bool IsQueued() const { return next != nullptr; }

  const posix_dir& directory;
  ListenerReference listener;
  Stamp stamp = NotLookedAt;
  NotificationRecord* previous = nullptr;
  NotificationRecord* next = nullptr;
};

namespace {

// The ring of the records that await a change, and the thread that goes round it. The operations that take a
// directory's pointer to its record guard that pointer too.
class Poller {
public:
  // False when the thread cannot be started.
  bool Watch(NotificationRecord*& record, const posix_dir& directory, ChangeListener& listener) {
    ListenerReference replaced;
    const Common::ScopedLock lock(mutex_);
    if (!record) {
      if (!Start())
        return false;
      record = new NotificationRecord(directory);
    }
    replaced = std::exchange(record->listener, Share(listener));
    QueueNotification(*record);
    return true;
  }

  void Forget(NotificationRecord*& record) {
    std::unique_ptr<NotificationRecord> forgotten;
    const Common::ScopedLock lock(mutex_);
    forgotten.reset(std::exchange(record, nullptr));
    if (forgotten && forgotten->IsQueued())
      UnqueueNotification(*forgotten);
  }

  void Resume(NotificationRecord* const& record) {
    const Common::ScopedLock lock(mutex_);
    if (record)
      QueueNotification(*record);
  }

  void Stop() {
    std::unique_ptr<Common::Thread> thread;
    {
      const Common::ScopedLock lock(mutex_);
      if (!thread_)
        return;
      Source.Check(current_ == nullptr, "CurrentNotification == 0", 105);
      Source.Check(count_ == 0, "NotificationCount == 0", 106);
      stopped_ = true;
      thread = std::move(thread_);
      condition_.Broadcast();
    }
    thread->Wait();
    Source.Check(thread->GetHandle() == 0, "!res", 112);
  }

private:
  // What is reported without the lock, when the directory and its record may be gone at any moment.
  struct Change {
    std::string path;
    ListenerReference listener;
  };

  bool Start() {
    if (!thread_ && !stopped_) {
      thread_ = std::make_unique<Common::Thread>(PollNotifications, this);
      if (thread_->GetHandle() == 0)
        thread_.reset();
    }
    return thread_ != nullptr;
  }

  void QueueNotification(NotificationRecord& record) {
    if (record.IsQueued())
      return;
    ++count_;
    if (current_) {
      record.next = current_;
      record.previous = std::exchange(current_->previous, &record);
      record.previous->next = &record;
    } else {
      current_ = record.previous = record.next = &record;
      refilled_ = true;
      condition_.Broadcast();
    }
  }

  void UnqueueNotification(NotificationRecord& record) {
    --count_;
    if (current_ == &record)
      current_ = record.next != &record ? record.next : nullptr;
    record.previous->next = record.next;
    record.next->previous = record.previous;
    record.previous = record.next = nullptr;
  }

  static uint32_t PollNotifications(void* self) {
    auto& poller = *static_cast<Poller*>(self);
    do {
      try {
        if (Change change = poller.LookAtNext(); change.listener) {
          posix_dir changed(std::move(change.path));
          change.listener->DirectoryChanged(&changed);
        }
      } catch (...) {
        Source.Report("!\"Exception on the polling thread\"", 164);
      }
    } while (poller.Pause());
    return 0;
  }

  // Without a listener when there is nothing to report.
  Change LookAtNext() {
    const Common::ScopedLock lock(mutex_);
    condition_.Wait(mutex_, Common::Infinite, [this] { return stopped_ || current_; });
    if (stopped_)
      return {};

    NotificationRecord& record = *std::exchange(current_, current_->next);
    const Stamp last = std::exchange(record.stamp, StampOf(record.directory));
    if (last == record.stamp || last == NotLookedAt)
      return {};
    UnqueueNotification(record);
    return {record.directory.GetNativePath(), Share(*record.listener)};
  }

  // False when the thread is to end.
  bool Pause() {
    const Common::ScopedLock lock(mutex_);
    refilled_ = false;
    if (count_ != 0) {
      condition_.Wait(mutex_, std::max(MinPauseMilliseconds, RoundMilliseconds / count_),
                      [this] { return stopped_ || refilled_; });
    }
    return !stopped_;
  }

  Common::Mutex mutex_;
  Common::Condition condition_;
  NotificationRecord* current_ = nullptr; // The next to be looked at.
  uint32_t count_ = 0;
  std::unique_ptr<Common::Thread> thread_;
  bool refilled_ = false; // The ring has been empty during this pause.
  bool stopped_ = false;
};

// Unloading stops the poller without destroying it: a static directory of another file may still need its lock.
union ProcessPoller {
  constexpr ProcessPoller() : poller() {}
  ~ProcessPoller() { StopNotificationThread(); }

  Poller poller;
};

constinit ProcessPoller Process;

} // namespace

posix_dir::~posix_dir() {
  if (notification_)
    Process.poller.Forget(notification_);
}

void posix_dir::EnableNotification(ChangeListener* listener) {
  TakeLastError();
  try {
    if (!listener)
      Process.poller.Forget(notification_);
    else if (!Process.poller.Watch(notification_, *this, *listener))
      StoreError(MakeError(Errors::OpenFailed, Source.Tag("EnableNotification", 224)));
  } catch (const std::bad_alloc&) {
    StoreError(MakeError(Errors::OutOfMemory, Source.Tag("EnableNotification", 226)));
  }
}

void posix_dir::ResumeNotification() { Process.poller.Resume(notification_); }

void StopNotificationThread() { Process.poller.Stop(); }

uint64_t GetCurrentTimeMs() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}
