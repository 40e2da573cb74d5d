#pragma once

#include <string>

#include "enterprise/common/por/view.h"

namespace Host {

// The unit's value as one line of JSON, without traits. Nil is null, a GUID its text and a blob hexadecimal digits.
// An error is {"Code", "Message", "Parameters", "Causes"}, and each of its causes the same without the last.
std::string UnitToJson(const Por::View::Unit& unit);

} // namespace Host
