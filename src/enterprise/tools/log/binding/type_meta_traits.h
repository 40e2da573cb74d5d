#pragma once

#include "enterprise/common/por/meta_info.h"

// The trait lists that name the log types in their units. Each holds the one trait "Is" and never changes.
namespace Tools::Log {

enum class TypeId {
  Argument,
  Result,
  LogRow,
  RowFilter,
  RowSelection,
  StatisticsFilter,
  StatisticsEntry,
  TotalStatistics,
  LogContext,
  LogsTransferObject,
};

// Not for static initializers: the lists are built at load.
const Serialization::MetaInfoTraits& GetTypeTraits(TypeId type);

} // namespace Tools::Log
