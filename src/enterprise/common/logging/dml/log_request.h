#pragma once

#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/tools/log/binding/row_selection.h"

namespace Logging {

// The rows that a request for activity logs asks for: all of them, oldest first. Throws Errors::BadRequest.
LogViewManagement::RowSelection ConvertSpecToLogsRequest(const Dml::ViewSpec& spec,
                                                         Por::Construction::UnitFactory& factory);

} // namespace Logging
