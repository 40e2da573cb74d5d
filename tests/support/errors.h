#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "host/runtime/error_text.h"

namespace Common {

inline void PrintTo(const Error& error, std::ostream* out) {
  *out << (error.Failed() ? Host::DescribeError(error) : "success");
}
inline void PrintTo(const Guid& guid, std::ostream* out) { *out << guid.ToString(); }

} // namespace Common

namespace Testing {

using Codes = std::vector<uint32_t>;

// The codes of the error and its causes; none for success.
inline Codes CodesOf(const Common::Error& error) {
  Codes codes;
  for (const Common::ErrorRecord* record = error.Head(); record; record = record->cause)
    codes.push_back(record->code);
  return codes;
}

// What the call throws, or success.
template <typename Call>
Common::Error Thrown(Call call) {
  try {
    call();
    return {};
  } catch (const Common::Error& error) {
    return error;
  }
}

// A host's own exception type, known to no one but the host.
struct HostFault {};

// A failure for fakes to report.
inline Common::Error SomeError(uint32_t code) { return {code, u"Injected failure", LineTag{}}; }

} // namespace Testing
