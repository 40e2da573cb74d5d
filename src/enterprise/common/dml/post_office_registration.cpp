#include "enterprise/common/dml/post_office_registration.h"

#include <utility>

#include "core/common/trace.h"
#include "enterprise/common/async/action_adaptor.h"
#include "enterprise/common/async/error_codes.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/por/util/utils.h"

namespace Dml {
namespace {

template <typename Call>
Common::Error PerformAndWait(Call call) {
  Async::Detail::ActionAdaptor action(std::move(call));
  Async::JobControl control;
  Async::WaitingHandler handler(true);
  control.Perform(action, &handler);
  return handler.Wait(nullptr);
}

// A registry that is shutting down calls its work off, which is no news.
void TraceFailure(const Common::Error& outcome) {
  namespace Errors = Async::Errors;
  const bool calledOff = outcome.Contains(Errors::Cancelled) || outcome.Contains(Errors::HostStoppedJob) ||
                         outcome.Contains(Errors::HostDroppedJob);
  if (outcome.Failed())
    Common::TraceError(calledOff ? Common::TraceLevel::Handled : Common::TraceLevel::Failure, outcome);
}

} // namespace

PostOfficeRegistration::PostOfficeRegistration(PostOfficeRegistry& registry, std::shared_ptr<PostOffice> postOffice,
                                               ViewSpec spec)
    : registry_(registry), postOffice_(std::move(postOffice)), spec_(std::move(spec)) {
  Common::ThrowIfFailed(PerformAndWait(
      [this](Async::ActionHandler& handler) { return registry_.Register(spec_, *postOffice_, id_, handler); }));
}

PostOfficeRegistration::~PostOfficeRegistration() {
  try {
    TraceFailure(PerformAndWait([this](Async::ActionHandler& handler) { return registry_.Unregister(id_, handler); }));
  } catch (...) {
    // Whatever else the registry throws must not end the host's process from inside a destructor.
    TraceFailure(Common::Error::MakeFallbackError());
  }
}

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
