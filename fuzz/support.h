#pragma once

#include <cstddef>
#include <cstdint>

// Each target defines this: it tries one input and returns 0. An assertion report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzzing {

// Makes the current input a finding unless `condition` holds.
void Require(bool condition, const char* promise);

} // namespace Fuzzing
