#pragma once

// The members of a row and of a filter by name, for the store's columns, the command line and the select argument.

#include "enterprise/tools/log/binding/log_row.h"
#include "enterprise/tools/log/binding/row_selection.h"

namespace Host {

// Calls `visit(name, member)` for each member of a LogRow, constant or not.
template <typename Row, typename Visitor>
void ForEachRowMember(Row& record, Visitor visit) {
  visit("TaskID", record.TaskID);
  visit("TaskName", record.TaskName);
  visit("TaskOwner", record.TaskOwner);
  visit("JobID", record.JobID);
  visit("PolicyID", record.PolicyID);
  visit("PolicyName", record.PolicyName);
  visit("InstanceID", record.InstanceID);
  visit("InstanceType", record.InstanceType);
  visit("InstanceName", record.InstanceName);
  visit("MachineID", record.MachineID);
  visit("MachineName", record.MachineName);
  visit("Code", record.Code);
  visit("Severity", record.Severity);
  visit("Category", record.Category);
  visit("Message", record.Message);
  visit("Time", record.Time);
  visit("PureDebugTrace", record.PureDebugTrace);
  visit("ActivityType", record.ActivityType);
  visit("ActivityName", record.ActivityName);
  visit("OriginalError", record.OriginalError);
}

// The same for a RowFilter.
template <typename Filter, typename Visitor>
void ForEachFilterMember(Filter& record, Visitor visit) {
  visit("TaskID", record.TaskID);
  visit("TaskOwner", record.TaskOwner);
  visit("TaskName", record.TaskName);
  visit("PolicyID", record.PolicyID);
  visit("JobID", record.JobID);
  visit("InstanceID", record.InstanceID);
  visit("InstanceType", record.InstanceType);
  visit("InstanceName", record.InstanceName);
  visit("MachineID", record.MachineID);
  visit("MachineName", record.MachineName);
  visit("Category", record.Category);
  visit("Code", record.Code);
  visit("SeverityFlags", record.SeverityFlags);
  visit("StartDate", record.StartDate);
  visit("FinishDate", record.FinishDate);
  visit("JobIds", record.JobIds);
  visit("ActivityType", record.ActivityType);
  visit("ActivityName", record.ActivityName);
  visit("WorkflowIDs", record.WorkflowIDs);
  visit("FullLineOutput", record.FullLineOutput);
}

} // namespace Host
