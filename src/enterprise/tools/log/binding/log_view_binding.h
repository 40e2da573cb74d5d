#pragma once

#include "enterprise/common/por/serialize/deserializer.h"
#include "enterprise/common/por/serialize/serializer.h"
#include "enterprise/tools/log/binding/log_row.h"
#include "enterprise/tools/log/binding/row_selection.h"

// The members of the log-view types, read from or written to an object that the caller has opened.
namespace LogViewManagement {

inline constexpr uint64_t LogRowVersion = 11;

// Peers of other versions know other members, so one that cannot be read is skipped and the rest are still read.
void ReadRowFilter(Serialization::Deserializer& deserializer, RowFilter& filter);
void ReadRowSelection(Serialization::Deserializer& deserializer, RowSelection& selection);

void WriteLogRow(Serialization::Serializer& serializer, const LogRow& row);

} // namespace LogViewManagement
