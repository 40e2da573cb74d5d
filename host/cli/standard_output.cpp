#include "host/cli/standard_output.h"

#include <iostream>

#include "host/components/errors.h"

namespace Host {

void PrintLine(const JsonText& text) {
  if (text.WriteTo(std::cout))
    std::cout.put('\n');
}

void FlushStandardOutput() {
  if (!std::cout.flush())
    throw MakeError(Errors::OutputFailed, "The standard output could not be written.");
}

} // namespace Host
