#pragma once

#include <string>

#include "enterprise/common/tol/command/activity_context.h"

namespace Tol {

struct CommandDescription {
  Common::Guid id;
  std::u16string description;
  std::u16string name;
  SharedUnit specific;
};

// What the host's command runtime runs. Shared with the host: the order of the operations is fixed.
class Command : Common::NonCopyable {
public:
  virtual ~Command() = default;

  // Does the work on the calling thread, one run at a time. Result units go to the context, even from a run that
  // then fails. Exceptions other than Common::Error pass through.
  virtual Common::Error Run(ActivityContext& context) = 0;

  virtual CommandDescription Describe() const = 0;
};

} // namespace Tol
