#pragma once

#include <memory>
#include <string>

#include "enterprise/tools/log/binding/row_selection.h"
#include "enterprise/tools/log/binding/select_types.h"

namespace Por::View {
class Unit;
}
namespace Por::Construction {
class Unit;
class UnitFactory;
} // namespace Por::Construction

// The units that the log commands exchange with the host.
namespace Tools::Log {

// Whatever the argument lacks, or holds as another kind, is not read into `selection`. The factory may be null.
void ReadSelectArgument(const Por::View::Unit& argument, LogViewManagement::RowSelection& selection,
                        Por::Construction::UnitFactory* viewFactory);

// The text as UTF-8, up to its first NUL. Throws when the argument is not a string unit.
std::string ReadConfigureArgument(const Por::View::Unit& argument);

// Both leave a complete unit in `holder`, or throw and leave it empty.
void WriteSelectResult(std::unique_ptr<Por::Construction::Unit>& holder, const Result& result,
                       Por::Construction::UnitFactory& factory);
void WriteConfigureResult(std::unique_ptr<Por::Construction::Unit>& holder, const std::string& text,
                          Por::Construction::UnitFactory& factory);

} // namespace Tools::Log
