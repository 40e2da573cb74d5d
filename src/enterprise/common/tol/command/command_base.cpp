#include "enterprise/common/tol/command/command_base.h"

#include <atomic>
#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "enterprise/common/por/access/const_data_accessor.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/command/activity_context_stub.h"
#include "enterprise/common/tol/command/cancel_handler_scope.h"
#include "enterprise/common/tol/command/command_source.h"
#include "enterprise/common/tol/command/constants.h"
#include "enterprise/common/tol/command/lock_batch.h"
#include "enterprise/common/tol/error_codes.h"

namespace Tol {
namespace {

constexpr char CategoryProperty[] = "Specific";

constinit ActivityContextStub Stub;

class ContextScope : Common::NonCopyable {
public:
  ContextScope(ActivityContext*& current, ActivityContext& context)
      : current_(current), previous_(std::exchange(current, &context)) {}
  ~ContextScope() { current_ = previous_; }

private:
  ActivityContext*& current_;
  ActivityContext* const previous_;
};

} // namespace

class CommandBase::CommandCancelHandler final : public CancelHandler {
public:
  explicit CommandCancelHandler(CommandBase& command) : command_(command) {}

  Common::Error Cancel(const Common::Error& /*reason*/) override {
    cancelled_ = true;
    try {
      const std::list<std::shared_ptr<Cancellable>> cancellables = TakeCancellables();
      for (const std::shared_ptr<Cancellable>& cancellable : cancellables)
        cancellable->Cancel();
      command_.OnCancel();
      return Common::SuccessError;
    } catch (const Common::Error& error) {
      return error;
    }
  }

  bool IsCancelled() const { return cancelled_; }

private:
  std::list<std::shared_ptr<Cancellable>> TakeCancellables() {
    const Common::ScopedLock lock(command_.mutex_);
    return std::exchange(command_.cancellables_, {});
  }

  CommandBase& command_;
  std::atomic<bool> cancelled_{false};
};

CommandBase::CommandBase()
    : context_(&Stub), unitFactory_(&Por::GetDefaultUnitFactory()),
      cancelHandler_(std::make_shared<CommandCancelHandler>(*this)) {
  cancelStack_.Push(*cancelHandler_);
}

CommandBase::~CommandBase() = default;

// The result is made once the catch block has ended, since making it calls the host, which may cancel the thread.
Common::Error CommandBase::Run(ActivityContext& context) {
  Common::Error failure;
  try {
    return RunSteps(context);
  } catch (const Common::Error& error) {
    failure = error;
  }
  return MakeResult(failure, context);
}

// Leaving waits for a cancel that is under way, so a failure that the cancel caused is judged with the flag set.
Common::Error CommandBase::RunSteps(ActivityContext& context) {
  const ContextScope contextScope(context_, context);
  PreRun();
  if (const SharedUnit specific = GetSpecific())
    context.SetSpecific(*AddSpecificCategory(specific, GetCategory()));
  SetupConnectivity();
  const CancelHandlerScope cancelScope(context, cancelStack_);
  const std::unique_ptr<LockBatch> locks = AcquireLocks();
  if (IsCancelled())
    return MakeCancelledResult(GetId(), context);
  Common::ThrowIfFailed(SafeExecute(context));
  return Common::SuccessError;
}

void CommandBase::SetupConnectivity() {
  const Runtime::ComponentRegistry registry(context_->GetServiceAccessor());
  MachineLinkStorage storage(registry.Get<Runtime::ConnectivityProvider>(Runtime::ComponentIds::ConnectivityProvider));
  DeclareLinks(storage);
  links_ = storage.StoredLinks();
}

std::unique_ptr<CommandBase::LockBatch> CommandBase::AcquireLocks() {
  const Runtime::ComponentRegistry registry(context_->GetServiceAccessor());
  auto batch =
      std::make_unique<LockBatch>(registry.Get<Locking::LockManager>(Runtime::ComponentIds::LockManager), cancelStack_);
  DeclareLocks(*batch);
  batch->AcquireAll();
  return batch;
}

bool CommandBase::IsCancelled() const { return cancelHandler_->IsCancelled(); }

void CommandBase::AddCancellable(std::shared_ptr<Cancellable> cancellable) {
  const Common::ScopedLock lock(mutex_);
  cancellables_.push_back(std::move(cancellable));
}

CommandDescription CommandBase::Describe() const {
  CommandDescription description{GetId(), GetDescription(), GetName(), GetDescriptionSpecific()};
  description.specific = AddSpecificCategory(description.specific, GetCategory());
  return description;
}

std::u16string CommandBase::GetCategory() const { return IsBusiness() ? BusinessCategory : InfrastructuralCategory; }

SharedUnit CommandBase::AddSpecificCategory(const SharedUnit& unit, const std::u16string& category) const {
  if (unit && Por::ConstDataAccessor(unit.get()).Get(CategoryProperty).IsValid())
    return unit;
  return ResetSpecific(unit, category);
}

SharedUnit CommandBase::ResetSpecific(const SharedUnit& unit, const std::u16string& category) const {
  if (unit && !Por::Util::IsComposite(*unit)) {
    Common::TraceError(Common::TraceLevel::Handled,
                       Common::MakeTraceLevelError(Errors::SpecificNotComposite,
                                                   Common::FormatMessage(SpecificNotCompositeKey, GetName()),
                                                   CommandSource.Tag("ResetSpecific", 821)));
    return unit;
  }
  Por::Construction::UnitFactory& factory = *GetUnitFactory();
  Por::Construction::UnitPtr composite = unit ? Por::Util::CopyUnit(*unit, factory) : factory.CreateComposite();
  Por::Util::AddProperty(*composite, CategoryProperty, factory.Create(category), factory);
  return composite;
}

} // namespace Tol
