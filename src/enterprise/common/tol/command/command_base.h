#pragma once

#include <list>
#include <memory>
#include <string>

#include "enterprise/common/tol/command/cancel_handler_stack.h"
#include "enterprise/common/tol/command/command.h"
#include "enterprise/common/tol/command/lock_list.h"
#include "enterprise/common/tol/command/machine_link_storage.h"

namespace Por::Construction {
class UnitFactory;
}

namespace Tol {

// Work that a command has started and that its cancel must stop. The order of the operations is fixed.
class Cancellable : Common::NonCopyable {
public:
  virtual ~Cancellable() = default;

  virtual void Reserved2() {}
  virtual void Cancel() = 0;
};

// The protocol of a run: sets up the command's links, registers it for cancelling, holds its locks around
// SafeExecute, and makes a result of every failure. A command that was cancelled once stays cancelled.
// The order of the operations is fixed.
class CommandBase : public virtual Command {
public:
  ~CommandBase() override;

  Common::Error Run(ActivityContext& context) override;
  CommandDescription Describe() const override;

protected:
  CommandBase();

  virtual std::u16string GetName() const = 0;
  virtual Common::Guid GetId() const = 0;
  virtual std::u16string GetDescription() const { return {}; }

  // What the host is to know of a run, and of the command as such. Both are given the category.
  virtual SharedUnit GetSpecific() const { return {}; }
  virtual SharedUnit GetDescriptionSpecific() const { return {}; }

  // The command's own work. A failure may be returned or thrown.
  virtual Common::Error SafeExecute(ActivityContext& context) = 0;

  virtual void DeclareLinks(Runtime::LinkDefinition& /*links*/) {}
  virtual void PreRun() {}
  virtual bool IsBusiness() const { return true; }
  virtual void DeclareLocks(LockList& /*locks*/) {}
  virtual Por::Construction::UnitFactory* GetUnitFactory() const { return unitFactory_; }

  // On the cancelling thread, for every cancel.
  virtual void OnCancel() {}

  // Outside a run, a stub that reaches nothing of the host.
  ActivityContext& GetContext() const { return *context_; }

  // Those of the latest run, by id.
  const Links& GetLinks() const { return links_; }

  // Any thread. A cancellable hears only of a later cancel, so ask IsCancelled after adding it.
  bool IsCancelled() const;
  void AddCancellable(std::shared_ptr<Cancellable> cancellable);

  static Common::Error MakeCancelledResult(const Common::Guid& id, ActivityContext& context);
  static bool IsResultError(const Common::Error& error);

  // Both give a copy of the unit, which may be empty, with the category as its property "Specific". A unit that
  // is no composite is returned as it is, and by the first also one that has a category already.
  SharedUnit AddSpecificCategory(const SharedUnit& unit, const std::u16string& category) const;
  SharedUnit ResetSpecific(const SharedUnit& unit, const std::u16string& category) const;

private:
  class CommandCancelHandler;
  class LockBatch;

  Common::Error RunSteps(ActivityContext& context);
  void SetupConnectivity();
  std::unique_ptr<LockBatch> AcquireLocks();
  Common::Error MakeResult(const Common::Error& failure, ActivityContext& context) const;
  std::u16string GetCategory() const;

  ActivityContext* context_;
  Links links_;
  Por::Construction::UnitFactory* const unitFactory_;
  const std::shared_ptr<CommandCancelHandler> cancelHandler_;
  CancelHandlerStack cancelStack_;
  Common::Mutex mutex_; // Guards the cancellables.
  std::list<std::shared_ptr<Cancellable>> cancellables_;
};

} // namespace Tol
