#pragma once

#include <cxxabi.h>
#include <pthread.h>

#include <exception>
#include <type_traits>
#include <utility>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

// The one way from the module into a host object: job controls and handlers, the lock host, locks and their tokens,
// the post-office registry, the unit factory, trace sinks, the logging library and the language events. A host object
// is code the module cannot see, so a call is named after what its caller may let pass, and that alone decides what
// leaves it:
//
//   thrown by the host      | Open            | Settle               | Close: destructor, catch block, answer
//   ------------------------+-----------------+----------------------+-----------------------------------------
//   Common::Error           | passes on       | returned             | returned
//   std::exception          | passes on       | returned, described  | returned, described
//   a type of the host's    | passes on       | returned, described  | returned, described
//   forced unwind           | passes on       | passes on            | none: the thread's cancellation waits
//                           |                 |                      | until the call has returned
//
// A destructor can neither swallow a forced unwind nor pass it on, and inside a catch block the runtime ends the
// process when one is caught, so a call made from either, or from an answer that the host's thread delivers into the
// module, is a closed call. A forced unwind that comes all the same (the host ends its thread inside the call) ends
// the process there.
// Open runs the caller's undo before anything passes on, so that what the host granted before it threw is given back;
// Leaving runs the caller's end of its work before a cancellation of the thread passes on. A plain call in an
// ordinary place with nothing to undo is an open call already, and needs no wrapper.
// How answers are taken (one, only while the run waits; the rest given back) is `Async::AnswerGate`'s rule.
namespace Common::HostCall {

// Describes what the host threw that is no Common::Error: given the std::exception, or null for a type of its own.
template <typename Describe>
concept Description = std::is_invocable_r_v<Error, Describe, const std::exception*>;

// Stands for what a destructor's call cannot say more of.
inline Error DescribeAsFallback(const std::exception*) { return Error::MakeFallbackError(); }

// Only inside a catch block of anything but a forced unwind: the error that stands for the exception being handled.
template <Description Describe>
Error DescribeCurrent(Describe&& describe) {
  try {
    try {
      throw;
    } catch (const Error& error) {
      return error;
    } catch (const std::exception& exception) {
      return describe(&exception);
    } catch (...) {
      return describe(nullptr);
    }
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return Error::MakeFallbackError(); // The description failed: memory ran out.
  }
}

// A call in an ordinary place. Whatever it throws passes on unchanged, once `undo` has run. The undo runs in a catch
// block, so its own host calls are closed ones; what it throws is dropped, since the caller hears of what the host
// threw.
template <typename Call, typename Undo>
decltype(auto) Open(Call&& call, Undo&& undo) {
  try {
    return std::forward<Call>(call)();
  } catch (...) {
    try {
      undo();
    } catch (...) { // NOLINT(bugprone-empty-catch)
    }
    throw;
  }
}

// An open call whose thread, when the host cancels it inside, leaves for good: `leave` runs before the forced unwind
// passes on, so that whoever waits on this thread's work is told first. Everything else passes on untouched.
template <typename Call, typename Leave>
decltype(auto) Leaving(Call&& call, Leave&& leave) {
  try {
    return std::forward<Call>(call)();
  } catch (const abi::__forced_unwind&) {
    leave();
    throw;
  }
}

// A call in an ordinary place whose failure the caller goes on from: nothing but a forced unwind leaves it, which
// must pass on, since stopping it aborts the process. The call's own error (for calls that answer with one) or what
// it threw is the result. Never in a catch block: catching a forced unwind there ends the process.
template <typename Call, Description Describe>
Error Settle(Call&& call, Describe&& describe) {
  try {
    if constexpr (std::is_convertible_v<std::invoke_result_t<Call>, Error>) {
      return std::forward<Call>(call)();
    } else {
      std::forward<Call>(call)();
      return SuccessError;
    }
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return DescribeCurrent(describe);
  }
}

// Keeps the calling thread from acting on a cancellation while it exists; one that comes meanwhile waits.
class CancellationDeferred : NonCopyable {
public:
  CancellationDeferred() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }
  ~CancellationDeferred() { pthread_setcancelstate(previous_, nullptr); }

private:
  int previous_ = PTHREAD_CANCEL_ENABLE;
};

// A call where nothing may leave: a destructor, a catch block, an answer on the host's thread. The thread's
// cancellation waits until the call has returned, and takes effect at the next cancellation point after; otherwise
// as Settle.
template <typename Call, Description Describe>
Error Close(Call&& call, Describe&& describe) {
  const CancellationDeferred deferred;
  return Settle(std::forward<Call>(call), std::forward<Describe>(describe));
}

template <typename Call>
Error Close(Call&& call) {
  return Close(std::forward<Call>(call), DescribeAsFallback);
}

} // namespace Common::HostCall
