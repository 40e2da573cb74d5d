#pragma once

#include "enterprise/common/por/view.h"

namespace Por {

// A pattern looks like the units it selects, and is of their kind; only a bare nil matches anything.
//
// Each trait of a pattern is a condition: its name is an operator ("Between", "Like", "ValueIn" ...), its unit the
// operand. A pattern without traits asks for an equal value. A composite asks instead that each of its properties be
// there and match, whatever else the source has.
//
// Throws Errors::InvalidPattern for an unknown operator or an unfit operand, and refuses to go deeper than MaxNesting.
bool MatchUnit(const View::Unit& source, const View::Unit& pattern);

} // namespace Por
