/*
 * Sets the filter member that a text names, and lists the names. Both go through
 * ForEachFilterMember, so the names accepted and the names listed cannot drift apart. The member's
 * type selects the ReadMember overload that parses the value.
 */
#include "host/cli/filter_argument.h"

#include <algorithm>

#include "host/cli/argument_values.h"
#include "host/components/log_members.h"

namespace Host {
namespace {

// Reads into a local value first, so a text that is refused leaves the member null.
template <typename T>
void ReadMember(const std::string& what, std::string_view text, Common::Optional<T>& member) {
  T value{};
  ReadArgument(what, text, value);
  member = std::move(value);
}

// The empty text is the empty set.
void ReadMember(const std::string& what, std::string_view text, Common::Optional<LogViewManagement::GuidSet>& member) {
  LogViewManagement::GuidSet guids;
  // With two GUIDs of 36 characters, the pieces start at 0 and 37, and the next start, 74, exceeds
  // the length of 73. After a trailing comma, start equals the length, so an empty piece is still
  // read as a GUID.
  for (size_t start = 0; !text.empty() && start <= text.size();) {
    const size_t end = std::min(text.find(',', start), text.size());
    Common::Guid guid;
    ReadArgument(what, text.substr(start, end - start), guid);
    guids.insert(guid);
    start = end + 1;
  }
  member = std::move(guids);
}

} // namespace

void ReadFilterArgument(const std::string& assignment, LogViewManagement::RowFilter& filter) {
  // Only the first equals sign divides, so a value may contain more of them.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos)
    throw UsageError("--filter", assignment, "of the form MEMBER=VALUE");

  const std::string wanted = assignment.substr(0, equals);
  bool known = false;
  ForEachFilterMember(filter, [&](const char* name, auto& member) {
    if (name != wanted)
      return;
    // Null means not set yet, which is how a repeated member is noticed.
    if (!member.IsNull())
      throw UsageError("--filter " + wanted + " is given twice");
    ReadMember("--filter " + wanted, std::string_view(assignment).substr(equals + 1), member);
    known = true;
  });
  if (!known)
    throw UsageError("--filter", wanted, "one of the members " + ListFilterMembers());
}

std::string ListFilterMembers() {
  std::string list;
  const LogViewManagement::RowFilter filter;
  ForEachFilterMember(filter,
                      [&](const char* name, const auto&) { list.append(list.empty() ? "" : ", ").append(name); });
  return list;
}

} // namespace Host
