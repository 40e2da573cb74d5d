#pragma once

#include <memory>

#include "enterprise/common/tol/command/command.h"

namespace Tools::Log {

// Answers with the selected rows and their total. A failed selection still delivers what was found by then.
std::unique_ptr<Tol::Command> MakeSelectCommand(const Por::View::Unit& argument);

// Empties the log, and answers nothing.
std::unique_ptr<Tol::Command> MakeClearCommand();

// For administrators only. Passes a text to the logging library and answers with the library's text, whatever that
// says. Throws when the argument is not a string unit.
std::unique_ptr<Tol::Command> MakeConfigureCommand(const Por::View::Unit& argument);

} // namespace Tools::Log
