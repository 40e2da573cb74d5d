#pragma once

// How a host words a request for logs, and finds its way in the answers.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "enterprise/common/dml/post_office.h"

namespace Host {

enum class LogForm { Plain, Text, Zip, ServiceLogs };

// Passed on as it is: judging it is the module's business.
struct LogQuery {
  LogForm form = LogForm::Plain;
  std::vector<Common::Guid> activities = {};
  std::vector<uint32_t> severities = {};
  std::optional<int64_t> from = {};
  std::optional<int64_t> to = {};
  bool recursive = false;
  bool fullLine = false;
};

Dml::ViewSpec MakeViewSpec(const LogQuery& query);

// Both throw for a unit that is no such answer. The bytes belong to the answer.
Common::Guid ActivityOf(const Por::View::Unit& answer);
std::string_view FileContentOf(const Por::View::Unit& answer);

} // namespace Host
