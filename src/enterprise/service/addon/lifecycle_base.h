#pragma once

#include <string>

#include "enterprise/service/addon/service_addon.h"

namespace Core {

// Keeps the started flag and returns what DoStart and DoStop throw as the cause of its own errors.
// Neither Start nor Stop looks at the flag; a failed Stop still leaves it cleared.
class ServiceAddonLifeCycleBase : public ServiceAddOnLifeCycle {
public:
  Common::Error Start() override;
  bool IsStarted() const override { return started_; }
  Common::Error Stop() override;

protected:
  virtual void DoStart() = 0;
  virtual void DoStop() = 0;
  virtual std::string GetName() const = 0;

private:
  bool started_ = false;
};

} // namespace Core
