#pragma once

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/text_encoding.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/locking/lock_manager.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/tools/log/binding/log_view_manager.h"
#include "host/components/activity_context.h"
#include "host/components/component_table.h"
#include "host/runtime/settings.h"
#include "tests/support/bare_host.h"
#include "tests/support/errors.h"
#include "tests/support/trace_log.h"
#include "tests/support/units.h"

// A host whose every object counts its calls, and fails the k-th of them in one of the ways a real host may.
namespace Testing {

enum class HostFailure {
  Error,           // throws a Common::Error
  StdException,    // throws std::bad_alloc
  Foreign,         // throws a type of the host's own
  Cancel,          // cancels the calling thread inside the call
  AnswerThenThrow, // of a call that answers through a handler: answers with success, then throws an error
  AnswerTwice,     // answers with success twice
  AnswerLate,      // keeps the handler, throws an error, and answers with success once the test says so
};

inline const char* NameOf(HostFailure way) {
  constexpr const char* Names[] = {"error", "std", "foreign", "cancel", "answer+throw", "answer twice", "late"};
  return Names[static_cast<int>(way)];
}

inline bool Answers(HostFailure way) { return way >= HostFailure::AnswerThenThrow; }

// Numbers the calls of one run. The ways that answer count only the calls that answer through a handler, the others
// every call. Any thread.
class HostCalls {
public:
  // `failing` is 1-based; 0 fails none. With `staysBroken`, every later call fails the same way.
  HostCalls(int failing, HostFailure way, bool staysBroken = false)
      : left_(failing), way_(way), staysBroken_(staysBroken) {}

  // At the start of each call of `object`. Throws or cancels when this call is to fail in one of those ways.
  // For a call that answers, the way to answer in, or none.
  std::optional<HostFailure> Enter(const std::string& object, bool answers = false) {
    std::unique_lock guard(mutex_);
    sequence.push_back(object);
    if (answers)
      answering.push_back(object);
    if (Answers(way_) && !answers)
      return std::nullopt;
    if (!(--left_ == 0 || (left_ < 0 && staysBroken_)))
      return std::nullopt;
    if (failedObject.empty())
      failedObject = object;
    failedObjects.insert(object);
    guard.unlock();
    switch (way_) {
    case HostFailure::Error:
      throw SomeError(0xFA11);
    case HostFailure::StdException:
      throw std::bad_alloc();
    case HostFailure::Foreign:
      throw HostFault();
    case HostFailure::Cancel:
      pthread_cancel(pthread_self());
      pthread_testcancel();
      return std::nullopt; // The call runs on where the thread defers its cancellation.
    default:
      return way_;
    }
  }

  // Whether the failing call came.
  bool Failed() const { return !failedObject.empty(); }

  // Delivers the answers that were kept for later.
  void AnswerLate() {
    std::vector<std::function<void()>> answers;
    {
      const std::lock_guard guard(mutex_);
      answers.swap(late_);
    }
    for (const auto& answer : answers)
      answer();
  }

  void KeepForLater(std::function<void()> answer) {
    const std::lock_guard guard(mutex_);
    late_.push_back(std::move(answer));
  }

  // Every call's object, in order, and those of the calls that answer through a handler.
  std::vector<std::string> sequence;
  std::vector<std::string> answering;
  std::string failedObject;            // Of the first failed call.
  std::set<std::string> failedObjects; // Of every failed call.

private:
  std::mutex mutex_;
  int left_;
  const HostFailure way_;
  const bool staysBroken_;
  std::vector<std::function<void()>> late_;
};

// Answers `answer` as `way` says: at once, twice, at once and then throwing, or later.
inline void AnswerAs(std::optional<HostFailure> way, HostCalls& calls, const std::function<void()>& answer) {
  if (way == HostFailure::AnswerLate) {
    calls.KeepForLater(answer);
    throw SomeError(0xFA12);
  }
  answer();
  if (way == HostFailure::AnswerTwice)
    answer();
  if (way == HostFailure::AnswerThenThrow)
    throw SomeError(0xFA13);
}

// The host's factory of units. Makes its units with the host's kind of factory.
class FailingFactory final : public Por::Construction::UnitFactory {
public:
  explicit FailingFactory(HostCalls& calls) : calls_(calls) {}

  using UnitFactory::Create;
  UnitPtr CreateNil() override { return Step().CreateNil(); }
  UnitPtr Create(bool value) override { return Step().Create(value); }
  UnitPtr Create(uint8_t value) override { return Step().Create(value); }
  UnitPtr Create(int8_t value) override { return Step().Create(value); }
  UnitPtr Create(uint16_t value) override { return Step().Create(value); }
  UnitPtr Create(int16_t value) override { return Step().Create(value); }
  UnitPtr Create(uint32_t value) override { return Step().Create(value); }
  UnitPtr Create(int32_t value) override { return Step().Create(value); }
  UnitPtr Create(uint64_t value) override { return Step().Create(value); }
  UnitPtr Create(int64_t value) override { return Step().Create(value); }
  UnitPtr Create(double value) override { return Step().Create(value); }
  UnitPtr Create(const Por::Blob& value) override { return Step().Create(value); }
  UnitPtr Create(const Common::Guid& value) override { return Step().Create(value); }
  UnitPtr Create(const std::u16string& value) override { return Step().Create(value); }
  UnitPtr Create(const Common::Error& value) override { return Step().Create(value); }
  UnitPtr CreateArray() override { return Step().CreateArray(); }
  UnitPtr CreateComposite() override { return Step().CreateComposite(); }

  Por::Construction::TraitPtr CreateTrait(const Por::Name& name, UnitPtr&& unit) override {
    return Step().CreateTrait(name, std::move(unit));
  }

  Por::Construction::PropertyPtr CreateProperty(const Por::Name& name, UnitPtr&& unit) override {
    return Step().CreateProperty(name, std::move(unit));
  }

private:
  Por::Construction::UnitFactory& Step() {
    calls_.Enter("unit factory");
    return TreeFactory();
  }

  HostCalls& calls_;
};

// The host's locks, which it grants at once, or, told to wait, once the acquisition is cancelled (as refused). Giving
// back (Release) and the token's Cancel do their work before they fail.
class FailingLocks final : public Locking::LockManager {
public:
  explicit FailingLocks(HostCalls& calls) : calls_(calls) {}

  std::shared_ptr<Locking::Lock> GetLock(const std::u16string& name) override {
    calls_.Enter("lock manager");
    return std::make_shared<Lock>(name, *this);
  }

  std::function<void()> onStart = [] {}; // Inside every StartAcquisition, before it answers.
  bool waits = false;

  // Granted and not yet released.
  size_t Held() const {
    const std::lock_guard guard(mutex_);
    return held_;
  }

private:
  struct HeldLock final : Locking::AcquiredLock {
    HeldLock(std::u16string name, FailingLocks& locks) : name(std::move(name)), locks(locks) { locks.Count(+1); }

    std::u16string GetName() const override {
      locks.calls_.Enter("held lock");
      return name;
    }

    void Release() override {
      if (!std::exchange(released, true))
        locks.Count(-1);
      locks.calls_.Enter("held lock");
    }

    const std::u16string name;
    FailingLocks& locks;
    bool released = false;
  };

  struct Token final : Locking::AcquisitionToken {
    explicit Token(FailingLocks& locks) : locks(locks) {}

    void Cancel() override {
      for (const std::shared_ptr<Locking::Acquirer>& acquirer : std::exchange(locks.waiting_, {}))
        acquirer->OnError(u"cancelled", Async::MakeCancelledError({}));
      locks.calls_.Enter("token");
    }

    FailingLocks& locks;
  };

  struct Lock final : Locking::Lock {
    Lock(std::u16string name, FailingLocks& locks) : name(std::move(name)), locks(locks) {}

    std::u16string GetName() const override {
      locks.calls_.Enter("lock");
      return name;
    }

    void SetParameter(const std::u16string&) override { locks.calls_.Enter("lock"); }

    std::shared_ptr<Locking::AcquisitionToken> StartAcquisition(std::shared_ptr<Locking::Acquirer> acquirer) override {
      const std::optional<HostFailure> way = locks.calls_.Enter("lock", true);
      locks.onStart();
      if (locks.waits && !way)
        locks.waiting_.push_back(std::move(acquirer));
      else
        AnswerAs(way, locks.calls_, [acquirer, name = name, &locks = locks] {
          acquirer->OnAcquired(std::make_shared<HeldLock>(name, locks));
        });
      return std::make_shared<Token>(locks);
    }

    const std::u16string name;
    FailingLocks& locks;
  };

  void Count(int change) {
    const std::lock_guard guard(mutex_);
    held_ += change;
  }

  HostCalls& calls_;
  mutable std::mutex mutex_;
  size_t held_ = 0;
  std::vector<std::shared_ptr<Locking::Acquirer>> waiting_; // Touched by the run's thread alone.
};

// The host's log store, with the rows it is given.
class FailingLogs final : public LogViewManagement::LogViewManager {
public:
  explicit FailingLogs(HostCalls& calls) : calls_(calls) {}

  Common::Error Select(const LogViewManagement::RowSelection&, uint32_t& totalRows,
                       LogViewManagement::LogRows& selected) override {
    calls_.Enter("log view manager");
    totalRows = static_cast<uint32_t>(rows.size());
    selected.insert(selected.end(), rows.begin(), rows.end());
    return {};
  }

  Common::Error Clear() override {
    calls_.Enter("log view manager");
    return {};
  }

  LogViewManagement::LogRows rows;

private:
  HostCalls& calls_;
};

// The host's registry of post offices, which answers on the calling thread. Unregistering does its work before it
// fails.
class FailingRegistry final : public Dml::PostOfficeRegistry {
public:
  explicit FailingRegistry(HostCalls& calls) : calls_(calls) {}

  Async::JobPtr Register(const Dml::ViewSpec&, Dml::PostOffice&, uint32_t& id, Async::ActionHandler& handler) override {
    const std::optional<HostFailure> way = calls_.Enter("post-office registry", true);
    id = ++lastId_;
    Registered(id, +1);
    AnswerAs(way, calls_, [&handler] { handler.Completed(Common::SuccessError); });
    return {};
  }

  Async::JobPtr Unregister(uint32_t id, Async::ActionHandler& handler) override {
    Registered(id, -1);
    const std::optional<HostFailure> way = calls_.Enter("post-office registry", true);
    AnswerAs(way, calls_, [&handler] { handler.Completed(Common::SuccessError); });
    return {};
  }

  // Registered and not yet unregistered.
  size_t Registrations() const {
    const std::lock_guard guard(mutex_);
    return registered_.size();
  }

private:
  void Registered(uint32_t id, int change) {
    const std::lock_guard guard(mutex_);
    if (change > 0)
      registered_.insert(id);
    else
      registered_.erase(id);
  }

  HostCalls& calls_;
  mutable std::mutex mutex_;
  std::set<uint32_t> registered_;
  uint32_t lastId_ = 0;
};

// Hands out the components of a table.
class FailingComponents final : public Runtime::ComponentAccessor {
public:
  FailingComponents(HostCalls& calls, Host::ComponentTable& components) : calls_(calls), components_(components) {}

  Runtime::Component* GetComponent(uint32_t id) override {
    calls_.Enter("component accessor");
    return components_.GetComponent(id);
  }

private:
  HostCalls& calls_;
  Host::ComponentTable& components_;
};

// The host's side of one run: components, cancel handlers, the user, the result. Removing a cancel handler does its
// work before it fails.
class FailingContext final : public Host::ActivityContext, Tol::User {
public:
  FailingContext(HostCalls& calls, Host::ComponentTable& components)
      : ActivityContext(components_), calls_(calls), components_(calls, components) {}

  void SetResult(const Por::View::Unit& result) override {
    calls_.Enter("activity context");
    ActivityContext::SetResult(result);
  }

  Tol::SharedUnit GetActivityData() override {
    calls_.Enter("activity context");
    return {};
  }

  Runtime::ComponentAccessor& GetServiceAccessor() override {
    calls_.Enter("activity context");
    return components_;
  }

  Tol::User& GetUser() override {
    calls_.Enter("activity context");
    return *this;
  }

  Common::Error PushCancelHandler(Tol::CancelHandler& handler) override {
    calls_.Enter("activity context");
    ++registeredHandlers;
    return ActivityContext::PushCancelHandler(handler);
  }

  Common::Error PopCancelHandler() override {
    --registeredHandlers;
    ActivityContext::PopCancelHandler();
    calls_.Enter("activity context");
    return {};
  }

  void SetSpecific(const Por::View::Unit& specific) override {
    calls_.Enter("activity context");
    ActivityContext::SetSpecific(specific);
  }

  int registeredHandlers = 0;

private:
  Common::Error GetName(std::u16string& name) const override {
    calls_.Enter("user");
    name = u"operator";
    return {};
  }

  HostCalls& calls_;
  FailingComponents components_;
};

// One run against a failing host, and the judging of what it left behind. Run may be cancelled; Check comes after,
// on the sweeping thread.
class FailingRun : Common::NonCopyable {
public:
  FailingRun(int failing, HostFailure way, bool staysBroken) : calls(failing, way, staysBroken) {}
  virtual ~FailingRun() = default;

  virtual void Run() = 0;
  virtual void Check() = 0;

  HostCalls calls;
};

using FailingRunMaker = std::function<std::unique_ptr<FailingRun>(int failing, HostFailure way, bool staysBroken)>;

// Which calls of which host objects a sweep failed, and how.
class SweepTable {
public:
  void Add(const std::string& subject, const std::string& object, HostFailure way) {
    ++counts_[subject][object][static_cast<int>(way)];
  }

  // A line for each subject and object: its calls (the most runs that one way failed it in) times the ways.
  std::string Print() const {
    std::string text;
    for (const auto& [subject, objects] : counts_) {
      for (const auto& [object, ways] : objects) {
        int most = 0;
        std::string names;
        for (const auto& [way, count] : ways) {
          most = std::max(most, count);
          names += std::string(names.empty() ? "" : ", ") + NameOf(static_cast<HostFailure>(way)) + " " +
                   std::to_string(count);
        }
        text += subject + " | " + object + " | " + std::to_string(most) + " calls x " + std::to_string(ways.size()) +
                " ways | " + names + "\n";
      }
    }
    return text;
  }

private:
  std::map<std::string, std::map<std::string, std::map<int, int>>> counts_;
};

// Fails each call of a run in turn, in `way`, and with `staysBroken` every later call too, until the run makes no
// such call. A cancellation case runs each call in a child process of its own, where an abort fails the test and not
// the suite; it cancels once.
inline void SweepEveryCall(const std::string& subject, HostFailure way, bool staysBroken, const FailingRunMaker& make,
                           SweepTable& table) {
  SCOPED_TRACE(subject + ", " + NameOf(way) + (staysBroken ? " for good" : " once"));
  if (way == HostFailure::Cancel) {
    const std::unique_ptr<FailingRun> counting = make(0, way, false);
    counting->Run();
    counting->Check();
    const std::vector<std::string> sequence = counting->calls.sequence;
    for (size_t failing = 1; failing <= sequence.size(); ++failing) {
      SCOPED_TRACE("call " + std::to_string(failing) + " of " + sequence[failing - 1]);
      ExpectInChildProcess([&] {
        const std::unique_ptr<FailingRun> run = make(static_cast<int>(failing), way, false);
        std::thread([&] { run->Run(); }).join();
        run->Check();
      });
      table.Add(subject, sequence[failing - 1], way);
    }
    return;
  }
  for (int failing = 1;; ++failing) {
    SCOPED_TRACE("call " + std::to_string(failing));
    const std::unique_ptr<FailingRun> run = make(failing, way, staysBroken);
    run->Run();
    run->Check();
    if (!run->calls.Failed())
      return;
    for (const std::string& object : run->calls.failedObjects)
      table.Add(subject, object, way);
  }
}

// Fails every call of a run in every way: once in each way, and for good in those that throw. The ways that answer
// are tried where `answering`; a cancellation where the sanitizer allows it, and first, since each child process runs
// the test again up to its own case.
inline void SweepInEveryWay(const std::string& subject, const FailingRunMaker& make, SweepTable& table,
                            bool answering = true) {
  std::vector<HostFailure> ways;
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer trips over the stack poison that a cancellation leaves behind.
  ways.push_back(HostFailure::Cancel);
#endif
  ways.insert(ways.end(), {HostFailure::Error, HostFailure::StdException, HostFailure::Foreign});
  if (answering)
    ways.insert(ways.end(), {HostFailure::AnswerThenThrow, HostFailure::AnswerTwice, HostFailure::AnswerLate});
  for (const HostFailure way : ways) {
    SweepEveryCall(subject, way, false, make, table);
    if (way != HostFailure::Cancel && !Answers(way))
      SweepEveryCall(subject, way, true, make, table);
  }
}

// Runs `run`, and tells which way of failing the exception that it let out shows: none when it returned.
template <typename Run>
std::optional<HostFailure> ThrownBy(Run&& run) {
  try {
    run();
    return std::nullopt;
  } catch (const Common::Error&) {
    return HostFailure::Error;
  } catch (const std::bad_alloc&) {
    return HostFailure::StdException;
  } catch (const HostFault&) {
    return HostFailure::Foreign;
  }
}

// Stands in for the host's trace sink while it exists: a trace is a call that may fail too.
class FailingTraceSink : Common::NonCopyable {
public:
  explicit FailingTraceSink(HostCalls& calls) {
    Host::SetTraceListener([&calls](const Host::TraceRecord& record) {
      calls.Enter("trace sink");
      KeepTrace(record);
    });
  }
  ~FailingTraceSink() { Host::SetTraceListener(KeepTrace); }
};

} // namespace Testing
