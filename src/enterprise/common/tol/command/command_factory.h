#pragma once

// How the host finds the module's commands. The order of the operations is fixed.

#include <cstdint>
#include <memory>
#include <string>

#include "enterprise/common/tol/command/command.h"

namespace Tol {

class CommandPrototype;

// Makes the commands of one id. They are the host's and may outlive the factory.
class CommandFactory : Common::NonCopyable {
public:
  virtual ~CommandFactory() = default;

  // The argument is lent for the call. After a failure the holder has what it had.
  virtual Common::Error CreateCommand(const Por::View::Unit& argument, std::unique_ptr<Command>& command) = 0;

  virtual Common::Guid GetId() const = 0;
  virtual std::string GetQueue() const = 0;
  virtual uint32_t GetKind() const = 0;
  virtual bool IsBusinessCategory() const = 0;
  virtual std::shared_ptr<void> GetOptionalData() const = 0;

protected:
  // The two ways of CreateCommand: it uses the prototype when there is one. Both throw their failures.
  virtual std::unique_ptr<Command> MakeCommand(const Por::View::Unit& argument) = 0;
  virtual std::unique_ptr<CommandPrototype> MakePrototype() = 0;
};

// Calls on one add-on must not overlap.
class FactoryAddon : Common::NonCopyable {
public:
  virtual ~FactoryAddon() = default;

  // The factory stays the add-on's, and is the same one until ReleaseFactory. A failure leaves the pointer alone.
  virtual Common::Error GetFactory(Runtime::ComponentAccessor& accessor, CommandFactory*& factory) = 0;
  virtual void ReleaseFactory() = 0;
};

} // namespace Tol
