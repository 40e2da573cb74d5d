#pragma once

#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/tools/log/binding/log_view_manager.h"

namespace Logging {

struct LogCollectorContext {
  Dml::ViewSpec spec;
  LogViewManagement::LogViewManager& manager;
  Por::Construction::UnitFactory& factory; // Makes every unit of the answers.
};

// Answers one request, in the form that the selector's class asks for. A failure is thrown as a Common::Error:
// the answer that it concerns is not delivered, those before it stay delivered.
void CollectLogs(const LogCollectorContext& context, Dml::Receiver& receiver);

} // namespace Logging
