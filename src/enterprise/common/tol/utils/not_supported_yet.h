#pragma once

namespace Tol {

// Throws Errors::NotSupportedYet.
[[noreturn]] void NotSupportedYet();

} // namespace Tol
