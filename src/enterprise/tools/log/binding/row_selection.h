#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/optional.h"

// Shared with the host by layout: the order and the types of the members are fixed.
namespace LogViewManagement {

using GuidSet = std::set<Common::Guid>;

// Which rows are wanted. An empty member restricts nothing; what the others mean is the log view manager's affair.
struct RowFilter { // NOLINT(clang-analyzer-optin.performance.Padding)
  Common::Optional<Common::Guid> TaskID;
  Common::Optional<std::u16string> TaskOwner;
  Common::Optional<std::u16string> TaskName;
  Common::Optional<Common::Guid> PolicyID;
  Common::Optional<Common::Guid> JobID;
  Common::Optional<Common::Guid> InstanceID;
  Common::Optional<uint32_t> InstanceType;
  Common::Optional<std::u16string> InstanceName;
  Common::Optional<Common::Guid> MachineID;
  Common::Optional<std::u16string> MachineName;
  Common::Optional<std::u16string> Category;
  Common::Optional<uint32_t> Code;
  Common::Optional<uint32_t> SeverityFlags;
  Common::Optional<int64_t> StartDate;
  Common::Optional<int64_t> FinishDate;
  Common::Optional<GuidSet> JobIds;
  Common::Optional<Common::Guid> ActivityType;
  Common::Optional<std::u16string> ActivityName;
  Common::Optional<GuidSet> WorkflowIDs;
  Common::Optional<bool> FullLineOutput;

  bool operator==(const RowFilter&) const = default;
};

// A request for log rows. The default one asks for all of them, oldest first.
struct RowSelection {
  RowFilter Filter;
  bool AscendingOrder = true;
  uint32_t StartOffset = 0;
  uint32_t Limit = 0;

  bool operator==(const RowSelection&) const = default;
};

static_assert(sizeof(Common::Optional<Common::Guid>) == 1 + sizeof(Common::Guid));

} // namespace LogViewManagement
