/*
 * Builds a single-trait list for each log type at load and hands out references to them. The
 * enumerator's value is the index into the table, so the table and TypeId have to change together.
 */
#include "enterprise/tools/log/binding/type_meta_traits.h"

#include <iterator>

namespace Tools::Log {
namespace {

Serialization::MetaInfoTraits Is(const char* typeName) {
  return std::make_shared<std::vector<Serialization::MetaInfoTrait>>(
      1, Serialization::MetaInfoTrait{"Is", "StringValue", typeName});
}

// In the order of TypeId.
const Serialization::MetaInfoTraits TypeTraits[] = {
    Is("Tools::Log::Argument"),
    Is("Tools::Log::Result"),
    Is("LogViewManagement::LogRow"),
    Is("LogViewManagement::RowFilter"),
    Is("LogViewManagement::RowSelection"),
    Is("LogViewManagement::StatisticsFilter"),
    Is("LogViewManagement::StatisticsEntry"),
    Is("LogViewManagement::TotalStatistics"),
    Is("LogViewManagement::LogContext"),
    Is("LogViewManagement::LogsTransferObject"),
};
// Compares the counts alone: LogsTransferObject has the value 9, so ten lists are required.
static_assert(std::size(TypeTraits) == static_cast<size_t>(TypeId::LogsTransferObject) + 1);

} // namespace

const Serialization::MetaInfoTraits& GetTypeTraits(TypeId type) { return TypeTraits[static_cast<size_t>(type)]; }

} // namespace Tools::Log
