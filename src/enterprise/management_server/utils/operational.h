#pragma once

#include "core/common/error.h"

// Asks the host whether the current user is an administrator. "No" is a success with the flag false.
Common::Error CheckUserAdminRights(bool& isAdmin);
