#pragma once

#include <utility>

#include "enterprise/common/tol/command/command_factory.h"

namespace Tol {

struct CommandFactoryDescriptor {
  Common::Guid id;
  std::string queue;
  uint32_t kind = 0;
  std::u16string category;
};

// A factory with a fixed identity. What its commands' making throws becomes the cause of Errors::CommandNotCreated.
class BaseCommandFactory : public CommandFactory {
public:
  Common::Error CreateCommand(const Por::View::Unit& argument, std::unique_ptr<Command>& command) override;
  Common::Guid GetId() const override { return descriptor_.id; }
  std::string GetQueue() const override { return descriptor_.queue; }
  uint32_t GetKind() const override { return descriptor_.kind; }
  bool IsBusinessCategory() const override;
  std::shared_ptr<void> GetOptionalData() const override { return {}; }

  void SetServiceAccessor(Runtime::ComponentAccessor& accessor) { serviceAccessor_ = &accessor; }

protected:
  explicit BaseCommandFactory(CommandFactoryDescriptor descriptor) : descriptor_(std::move(descriptor)) {}

  std::unique_ptr<CommandPrototype> MakePrototype() override;

  // Null unless an add-on made this as its prototype factory.
  Runtime::ComponentAccessor* GetServiceAccessor() const { return serviceAccessor_; }

private:
  const CommandFactoryDescriptor descriptor_;
  Runtime::ComponentAccessor* serviceAccessor_ = nullptr;
};

} // namespace Tol
