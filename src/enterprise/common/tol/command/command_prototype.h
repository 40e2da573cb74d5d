#pragma once

#include <utility>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/tol/command/command.h"

namespace Tol {

// A command that is made without its argument and is then given a copy of it to keep.
class CommandPrototype : public virtual Command {
public:
  // The factory is the one that made the unit.
  void SetArgument(Por::Construction::UnitPtr argument, Por::Construction::UnitFactory& factory) {
    argument_ = std::move(argument);
    factory_ = &factory;
    OnArgument(*argument_);
  }

protected:
  // The unit lives until the next SetArgument. A thrown Common::Error fails the command's creation.
  virtual void OnArgument(Por::Construction::Unit& argument) = 0;

  // Null before SetArgument.
  Por::Construction::UnitFactory* GetArgumentFactory() const { return factory_; }

private:
  Por::Construction::UnitPtr argument_;
  Por::Construction::UnitFactory* factory_ = nullptr;
};

} // namespace Tol
