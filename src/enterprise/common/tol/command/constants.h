#pragma once

// Names by which the host's command runtime sorts commands.
namespace Tol {

inline constexpr char DefaultQueue[] = "default_queue";

inline constexpr char16_t BusinessCategory[] = u"Business";
inline constexpr char16_t InfrastructuralCategory[] = u"Infrastructural";

} // namespace Tol

// Keys of the records that the host keeps of activities. The framework itself reads none of them.
namespace Tol::ActivityKeys {

inline constexpr char16_t System[] = u"System";
inline constexpr char16_t Activity[] = u"Tol::History::Plain::Activity";
inline constexpr char16_t Origin[] = u"Tol::ActivityOrigin";
inline constexpr char16_t User[] = u"Core::User";
inline constexpr char16_t TimePeriod[] = u"Tol::ActivityTimePeriod";
inline constexpr char16_t Progress[] = u"Core::Progress";
inline constexpr char16_t Bottleneck[] = u"Tol::History::Plain::ActivityBottleneck";
inline constexpr char16_t StringMap[] = u"StringMap";
inline constexpr char16_t WellKnownId[] = u"316E1DFB-0850-4BF9-91EB-6B80D368C870";
inline constexpr char16_t LegacyActivity[] = u"LegacyActivity";
inline constexpr char16_t UnitedCompletionResult[] = u"UnitedCompletionResult";
inline constexpr char16_t Replicated[] = u"Replicated";
inline constexpr char16_t InReboot[] = u"InReboot";
inline constexpr char16_t DontRepair[] = u"DontRepair";

} // namespace Tol::ActivityKeys
