/*
 * Reads filters and selections, and writes log rows, by walking tables that pair an element's name
 * with a pointer to the member. For each entry, the member's type selects the overload that does
 * the work: one for plain values, one for optionals, one for the nested filter. Reading guards
 * each member separately, whereas a failure in writing goes straight to the caller. A new member
 * therefore needs a table entry, and an overload only if its type is of a new kind.
 */
#include "enterprise/tools/log/binding/log_view_binding.h"

#include <tuple>

#include "enterprise/common/por/serialize/object_scope.h"
#include "enterprise/tools/log/binding/optional_binding.h"
#include "enterprise/tools/log/binding/skip_unreadable.h"

namespace LogViewManagement {
namespace {

using Serialization::Deserializer;
using Serialization::MetaInfo;
using Serialization::Serializer;

// A member and the element that it is stored as. Built once, not for every row.
template <typename Record, typename T>
struct Element {
  // Lets the compiler deduce both Record and T from the member pointer, so the table entries need
  // not spell them out.
  Element(const char* name, T Record::*member) : meta(name), member(member) {}

  MetaInfo meta;
  T Record::*member;
};

// The tables give the order of the calls, which is not quite that of the declarations.
const std::tuple FilterElements{
    Element("TaskID", &RowFilter::TaskID),
    Element("TaskOwner", &RowFilter::TaskOwner),
    Element("TaskName", &RowFilter::TaskName),
    Element("PolicyID", &RowFilter::PolicyID),
    Element("InstanceID", &RowFilter::InstanceID),
    Element("InstanceType", &RowFilter::InstanceType),
    Element("InstanceName", &RowFilter::InstanceName),
    Element("MachineID", &RowFilter::MachineID),
    Element("MachineName", &RowFilter::MachineName),
    Element("Category", &RowFilter::Category),
    Element("Code", &RowFilter::Code),
    Element("SeverityFlags", &RowFilter::SeverityFlags),
    Element("StartDate", &RowFilter::StartDate),
    Element("FinishDate", &RowFilter::FinishDate),
    Element("JobID", &RowFilter::JobID),
    Element("JobIds", &RowFilter::JobIds),
    Element("ActivityType", &RowFilter::ActivityType),
    Element("ActivityName", &RowFilter::ActivityName),
    Element("WorkflowIDs", &RowFilter::WorkflowIDs),
    Element("FullLineOutput", &RowFilter::FullLineOutput),
};

// Filter is the one entry here that is an object of its own; its members come from FilterElements.
const std::tuple SelectionElements{
    Element("Filter", &RowSelection::Filter),
    Element("AscendingOrder", &RowSelection::AscendingOrder),
    Element("StartOffset", &RowSelection::StartOffset),
    Element("Limit", &RowSelection::Limit),
};

// Nothing checks this table against LogRow, so a member without an entry is silently not written.
// JobID, for example, is fourth in the struct but follows Time here.
const std::tuple RowElements{
    Element("TaskID", &LogRow::TaskID),
    Element("TaskName", &LogRow::TaskName),
    Element("TaskOwner", &LogRow::TaskOwner),
    Element("PolicyID", &LogRow::PolicyID),
    Element("PolicyName", &LogRow::PolicyName),
    Element("InstanceID", &LogRow::InstanceID),
    Element("InstanceType", &LogRow::InstanceType),
    Element("InstanceName", &LogRow::InstanceName),
    Element("MachineID", &LogRow::MachineID),
    Element("MachineName", &LogRow::MachineName),
    Element("Code", &LogRow::Code),
    Element("Severity", &LogRow::Severity),
    Element("Category", &LogRow::Category),
    Element("Message", &LogRow::Message),
    Element("Time", &LogRow::Time),
    Element("JobID", &LogRow::JobID),
    Element("PureDebugTrace", &LogRow::PureDebugTrace),
    Element("ActivityType", &LogRow::ActivityType),
    Element("ActivityName", &LogRow::ActivityName),
    Element("OriginalError", &LogRow::OriginalError),
};

template <typename T>
void ReadMember(Deserializer& deserializer, const MetaInfo& meta, T& value) {
  deserializer.Read(meta, value);
}

// More specialized than the template above, so it is chosen for every optional. T must be among
// the types for which ReadOptional is instantiated, or linking fails.
template <typename T>
void ReadMember(Deserializer& deserializer, const MetaInfo& meta, Common::Optional<T>& value) {
  Common::ReadOptional(deserializer, meta, value);
}

// Preferred to the templates because it is an ordinary function that matches equally well. A
// filter that cannot be opened is skipped as a whole by the guard in ReadMembers; once it is open,
// a bad TaskID costs only the TaskID.
void ReadMember(Deserializer& deserializer, const MetaInfo& meta, RowFilter& filter) {
  const Serialization::ObjectScope scope(deserializer, meta);
  ReadRowFilter(deserializer, filter);
}

template <typename Elements, typename Record>
void ReadMembers(Deserializer& deserializer, const Elements& elements, Record& record) {
  const auto read = [&](const auto& element) {
    // The guard is placed around one member: if Code cannot be read, SeverityFlags is still tried.
    // Member access binds tighter than `.*`, so the target is record.*(element.member).
    Serialization::SkipIfUnreadable([&] { ReadMember(deserializer, element.meta, record.*element.member); });
  };
  // A fold over the comma operator runs from left to right, which keeps the reads in table order.
  std::apply([&](const auto&... element) { (read(element), ...); }, elements);
}

template <typename T>
void WriteMember(Serializer& serializer, const MetaInfo& meta, const T& value) {
  serializer.Write(meta, value);
}

// Covers OriginalError, the only optional in a row. An optional of another type would fall to the
// template above and be written as a plain value.
void WriteMember(Serializer& serializer, const MetaInfo& meta, const Common::Optional<Common::Error>& value) {
  Common::WriteOptional(serializer, meta, value);
}

} // namespace

void ReadRowFilter(Deserializer& deserializer, RowFilter& filter) { ReadMembers(deserializer, FilterElements, filter); }

void ReadRowSelection(Deserializer& deserializer, RowSelection& selection) {
  ReadMembers(deserializer, SelectionElements, selection);
}

void WriteLogRow(Serializer& serializer, const LogRow& row) {
  // Without a guard, the first member that fails ends the row, and the members after it are not
  // written.
  std::apply([&](const auto&... element) { (WriteMember(serializer, element.meta, row.*element.member), ...); },
             RowElements);
}

} // namespace LogViewManagement
