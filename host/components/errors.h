#pragma once

#include <cstdint>
#include <string>

#include "core/common/error.h"
#include "core/common/text_encoding.h"

namespace Host {
namespace Errors {

// The stand-in's own failures, under a module number that the add-ons do not use.
inline constexpr uint32_t ModuleNotLoaded = 0x7F0001;
inline constexpr uint32_t NoSuchCommand = 0x7F0002;
inline constexpr uint32_t NoResult = 0x7F0003;
inline constexpr uint32_t NoRemoteMachines = 0x7F0004;
inline constexpr uint32_t NoCancelHandler = 0x7F0005;
inline constexpr uint32_t DatabaseFailed = 0x7F0006;
inline constexpr uint32_t NotALogDatabase = 0x7F0007;
inline constexpr uint32_t DamagedLogRow = 0x7F0008;
inline constexpr uint32_t OutputFailed = 0x7F0009;
inline constexpr uint32_t Unexpected = 0x7F000A;
inline constexpr uint32_t NoService = 0x7F000B;
inline constexpr uint32_t NoPostOffice = 0x7F000C;

} // namespace Errors

inline Common::Error MakeError(uint32_t code, const std::string& message) {
  return {code, Common::FromUtf8(message), LineTag{}};
}

} // namespace Host
