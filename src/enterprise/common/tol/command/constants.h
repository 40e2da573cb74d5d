#pragma once

// Names by which the host's command runtime sorts commands.
namespace Tol {

inline constexpr char DefaultQueue[] = "default_queue";

inline constexpr char16_t BusinessCategory[] = u"Business";
inline constexpr char16_t InfrastructuralCategory[] = u"Infrastructural";

} // namespace Tol
