#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/optional.h"

namespace LogViewManagement {

// One entry of the host's log. Shared with the host by layout: the order and the types of the members are fixed.
struct LogRow {
  Common::Guid TaskID;
  std::u16string TaskName;
  std::u16string TaskOwner;
  Common::Guid JobID;
  Common::Guid PolicyID;
  std::u16string PolicyName;
  Common::Guid InstanceID;
  uint32_t InstanceType = 0;
  std::u16string InstanceName;
  Common::Guid MachineID;
  std::u16string MachineName;
  uint32_t Code = 0;
  uint32_t Severity = 0;
  std::u16string Category;
  std::u16string Message;
  int64_t Time = 0;
  bool PureDebugTrace = false;
  Common::Guid ActivityType;
  std::u16string ActivityName;
  Common::Optional<Common::Error> OriginalError;
};

using LogRows = std::list<LogRow>;

} // namespace LogViewManagement
