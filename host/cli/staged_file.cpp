#include "host/cli/staged_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/common/unix/safe_close.h"
#include "host/components/errors.h"

namespace Host {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, int errnum) {
  throw MakeError(Errors::OutputFailed, "'" + path.string() + "' could not be written.").AddPosixError(errnum);
}

[[noreturn]] void FailNotRegular(const std::filesystem::path& path) {
  throw MakeError(Errors::OutputFailed, "'" + path.string() + "' is not a regular file.");
}

// The stages that exist, of every StagedFiles, for whoever must remove them when the process is ended.
struct LiveStages {
  std::mutex mutex; // Held by a commit throughout, so that no one sees one halfway.
  std::set<std::string> names;
};

LiveStages& Live() {
  static LiveStages live;
  return live;
}

// How a stage took its target's place, so that it can give the place back.
enum class Placed {
  Exchanged, // The stage's name holds the old bytes.
  Moved,     // There was no target.
  Replaced,  // The old bytes are gone: only ever for a commit of one file.
};

int Exchange(const std::string& from, const std::filesystem::path& to, unsigned flags) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// A target may come or go meanwhile; one that keeps doing so fails the commit.
Placed Place(const std::string& stage, const std::filesystem::path& target, bool alone) {
  constexpr int Attempts = 3;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    if (Exchange(stage, target, RENAME_EXCHANGE) == 0) {
      struct stat old {};
      if (lstat(stage.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return Placed::Exchanged;
      Exchange(stage, target, RENAME_EXCHANGE);
      FailNotRegular(target);
    }
    if (errno == ENOENT) {
      if (Exchange(stage, target, RENAME_NOREPLACE) == 0)
        return Placed::Moved;
      if (errno == EEXIST)
        continue;
    }
    if (errno != EINVAL)
      Fail(target, errno);
    // The file system cannot exchange names. One file alone still takes its place in one step.
    if (!alone)
      throw MakeError(Errors::OutputFailed, "'" + target.parent_path().string() +
                                                "' cannot take several files at once: its file system cannot "
                                                "exchange two names.");
    if (std::rename(stage.c_str(), target.c_str()) != 0)
      Fail(target, errno);
    return Placed::Replaced;
  }
  Fail(target, EEXIST);
}

void GiveBack(const std::string& stage, const std::filesystem::path& target, Placed placed) {
  if (placed == Placed::Exchanged)
    Exchange(stage, target, RENAME_EXCHANGE);
  else if (placed == Placed::Moved)
    Exchange(target.string(), stage, RENAME_NOREPLACE);
}

} // namespace

StagedFiles::~StagedFiles() {
  const std::scoped_lock lock(Live().mutex);
  for (const Stage& stage : stages_) {
    unlink(stage.name.c_str());
    Live().names.erase(stage.name);
  }
}

void StagedFiles::Add(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code failure;
  std::filesystem::path target = weakly_canonical(path, failure);
  if (failure)
    Fail(path, failure.value());
  if (exists(target, failure) && !is_regular_file(target, failure))
    FailNotRegular(target);

  // A file-size limit is to fail the write, not to end the program with the stage left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string name = target.parent_path() / ".loghost-XXXXXX";
  int descriptor = -1;
  {
    const std::scoped_lock lock(Live().mutex);
    descriptor = mkstemp(name.data());
    if (descriptor >= 0)
      Live().names.insert(name);
  }
  const Common::Descriptor file(descriptor);
  if (!file.IsOpen())
    Fail(target, errno);
  stages_.push_back({std::move(target), std::move(name)});

  while (!bytes.empty()) {
    const ssize_t written = write(file.Get(), bytes.data(), bytes.size());
    if (written <= 0)
      Fail(stages_.back().target, written == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (fsync(file.Get()) != 0)
    Fail(stages_.back().target, errno);
}

void StagedFiles::Commit() {
  const std::scoped_lock lock(Live().mutex);
  std::vector<Placed> placed;
  try {
    for (const Stage& stage : stages_)
      placed.push_back(Place(stage.name, stage.target, stages_.size() == 1));
  } catch (...) {
    for (size_t index = placed.size(); index-- > 0;)
      GiveBack(stages_[index].name, stages_[index].target, placed[index]);
    throw;
  }
  for (const Stage& stage : stages_) {
    unlink(stage.name.c_str());
    Live().names.erase(stage.name);
  }
  stages_.clear();
}

void CreateOutputDirectory(const std::filesystem::path& path) {
  std::error_code failure;
  create_directories(path, failure);
  if (failure)
    Fail(path, failure.value());
}

namespace {

// Those whose default the caller has not replaced by ignoring them (as nohup does).
sigset_t TerminatingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
      sigaddset(&signals, signal);
  }
  return signals;
}

// What the owner sends with the signal that asks the watcher to end.
constexpr int StopMark = 0x57A6E;

// Takes the signals until the owner asks it to stop with one of them, queued to this thread with the mark.
void RemoveStagesOnSignal(sigset_t signals) {
  for (;;) {
    siginfo_t info{};
    const int signal = sigwaitinfo(&signals, &info);
    if (signal < 0)
      continue;
    if (info.si_code == SI_QUEUE && info.si_pid == getpid() && info.si_value.sival_int == StopMark)
      return;
    Live().mutex.lock(); // Never released: no stage may be made or committed from now on.
    for (const std::string& name : Live().names)
      unlink(name.c_str());
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
  }
}

} // namespace

StagesRemovedOnTermination::StagesRemovedOnTermination() : signals_(TerminatingSignals()) {
  Live();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    if (sigismember(&signals_, signal) == 1 && stop_ == 0)
      stop_ = signal;
  }
  if (stop_ == 0)
    return;
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  watcher_ = std::thread(RemoveStagesOnSignal, signals_);
}

// A signal that came meanwhile is taken by the default action once it is unblocked.
StagesRemovedOnTermination::~StagesRemovedOnTermination() {
  if (!watcher_.joinable())
    return;
  sigval mark{};
  mark.sival_int = StopMark;
  pthread_sigqueue(watcher_.native_handle(), stop_, mark);
  watcher_.join();
  pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
}

} // namespace Host
