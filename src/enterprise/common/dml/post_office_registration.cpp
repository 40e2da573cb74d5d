#include "enterprise/common/dml/post_office_registration.h"

#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/common/host_call.h"
#include "core/common/trace.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/answer_gate.h"
#include "enterprise/common/async/error_codes.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/por/util/utils.h"

namespace Dml {
namespace {

// A registry that is shutting down calls its work off, which is no news.
void TraceFailure(const Common::Error& outcome) {
  namespace Errors = Async::Errors;
  const bool calledOff = outcome.Contains(Errors::Cancelled) || outcome.Contains(Errors::HostStoppedJob) ||
                         outcome.Contains(Errors::HostDroppedJob);
  if (outcome.Failed())
    Common::TraceError(calledOff ? Common::TraceLevel::Handled : Common::TraceLevel::Failure, outcome);
}

// One call of the registry, holding what the call refers to. The registry may keep the handler beyond the call, and
// answer late, twice or from inside the call: the run takes one answer, and only while it waits for it. A call that
// the run gave up on stays parked until the registry answers it, and a registration that comes so late is undone, so
// that the registry keeps no post office that the module has let go.
class RegistryCall final : public Async::ActionHandler, public std::enable_shared_from_this<RegistryCall> {
public:
  // A registration.
  RegistryCall(PostOfficeRegistry& registry, std::shared_ptr<PostOffice> postOffice, ViewSpec spec)
      : registry_(registry), postOffice_(std::move(postOffice)), spec_(std::move(spec)) {}
  // An unregistration.
  RegistryCall(PostOfficeRegistry& registry, uint32_t id) : registry_(registry), id_(id) {}

  // Makes the call and waits for its answer.
  Common::Error Run() {
    Async::Detail::ActionAdaptor action([this](Async::ActionHandler& run) { return Start(run); });
    Async::JobControl control;
    Async::WaitingHandler waiting(true);
    control.Perform(action, &waiting);
    return waiting.Wait(nullptr);
  }

  uint32_t Id() const { return id_; }

  // The registry answered the registration with success, whatever the run's outcome.
  bool Registered() const { return registered_; }

  void Completed(const Common::Error& result) override {
    const std::shared_ptr<RegistryCall> self = shared_from_this(); // The answer may unpark it.
    gate_->Answer(
        [&](Async::ActionHandler& run) {
          registered_ = postOffice_ && !result.Failed();
          run.Completed(result);
        },
        [&](bool firstSinceGivenUp) {
          if (firstSinceGivenUp)
            Settle(result);
        });
  }

private:
  // Tells the undoing of a late registration.
  class Undo final : public Async::ActionHandler {
  public:
    explicit Undo(RegistryCall& call) : call_(call) {}

    void Completed(const Common::Error& result) override {
      TraceFailure(result);
      Unpark(call_);
    }

  private:
    RegistryCall& call_;
  };

  // Parked as the gate closes, in one step: an answer that comes meanwhile would otherwise unpark it too early.
  Async::JobPtr Start(Async::ActionHandler& run) {
    gate_.emplace(run);
    return Common::HostCall::Open(
        [&] {
          return postOffice_ ? registry_.Register(spec_, *postOffice_, id_, *this) : registry_.Unregister(id_, *this);
        },
        [&] { gate_->Close([&] { Park(shared_from_this()); }); });
  }

  // The answer to a call that the run gave up on, on the registry's thread. An undoing that fails stays parked for
  // good: the registry may still answer it.
  void Settle(const Common::Error& result) {
    if (!postOffice_ || result.Failed())
      return Unpark(*this);
    TraceFailure(Common::HostCall::Close([&] { registry_.Unregister(id_, undo_); }, Async::DescribeHostThrow));
  }

  static Common::Mutex& ParkingLock() {
    static Common::Mutex lock;
    return lock;
  }
  static std::unordered_set<std::shared_ptr<RegistryCall>>& Parked() {
    static std::unordered_set<std::shared_ptr<RegistryCall>> parked;
    return parked;
  }
  static void Park(std::shared_ptr<RegistryCall> call) {
    const Common::ScopedLock guard(ParkingLock());
    Parked().insert(std::move(call));
  }
  static void Unpark(RegistryCall& call) {
    const std::shared_ptr<RegistryCall> self = call.shared_from_this();
    const Common::ScopedLock guard(ParkingLock());
    Parked().erase(self);
  }

  PostOfficeRegistry& registry_;
  const std::shared_ptr<PostOffice> postOffice_; // Null for an unregistration.
  const ViewSpec spec_;
  uint32_t id_ = 0;
  std::optional<Async::AnswerGate> gate_; // Opened by the run.
  bool registered_ = false;
  Undo undo_{*this};
};

} // namespace

// A registry that answers with success and then fails the call, with an error or by throwing anything at all, is
// unregistered before the failure passes on.
PostOfficeRegistration::PostOfficeRegistration(PostOfficeRegistry& registry, std::shared_ptr<PostOffice> postOffice,
                                               ViewSpec spec)
    : registry_(registry), postOffice_(std::move(postOffice)), spec_(std::move(spec)) {
  const auto call = std::make_shared<RegistryCall>(registry_, postOffice_, spec_);
  const Common::Error outcome = Common::HostCall::Open(
      [&] { return call->Run(); },
      [&] {
        if (call->Registered()) {
          id_ = call->Id();
          TraceFailure(Common::HostCall::Close([&] { return Unregister(); }, Async::DescribeHostThrow));
        }
      });
  if (call->Registered()) {
    id_ = call->Id(); // Written by the answer that the run took; a late answer may be writing it still.
    if (outcome.Failed())
      TraceFailure(Unregister());
  }
  Common::ThrowIfFailed(outcome);
}

PostOfficeRegistration::~PostOfficeRegistration() {
  TraceFailure(Common::HostCall::Close([&] { return Unregister(); }, Async::DescribeHostThrow));
}

Common::Error PostOfficeRegistration::Unregister() { return std::make_shared<RegistryCall>(registry_, id_)->Run(); }

std::shared_ptr<PostOfficeRegistration> MakePostOfficeRegistration(const std::u16string& className,
                                                                   std::shared_ptr<PostOffice> postOffice,
                                                                   PostOfficeRegistry& registry,
                                                                   Por::Construction::UnitFactory& factory) {
  Por::Construction::UnitPtr selector = factory.CreateComposite();
  Por::Util::AddTrait(*selector, "Is", factory.Create(className), factory);
  return std::make_shared<PostOfficeRegistration>(registry, std::move(postOffice),
                                                  ViewSpec{std::move(selector), nullptr});
}

} // namespace Dml
