#pragma once

#include <cstdint>

namespace Common {
class Error;
}

// Both interfaces are the host's, lent for the duration of a call. The order of their operations is fixed;
// the reserved ones are the host's own.
namespace Core {

// Three ways of being an administrator. Each check may set the flag.
class UserRights {
public:
  virtual ~UserRights() = default;

  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual Common::Error FirstAdminCheck(bool& isAdmin) = 0;
  virtual Common::Error ThirdAdminCheck(bool& isAdmin) = 0;
  virtual void Reserved6() {}
  virtual Common::Error SecondAdminCheck(bool& isAdmin) = 0;
};

class OperationalContext {
public:
  virtual ~OperationalContext() = default;

  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual UserRights* GetUserRights() = 0;
};

} // namespace Core

// True when the variable was given the context. The module always passes version 1.
extern "C" bool GetOperationalContext(Core::OperationalContext** context, uint32_t version);
