#pragma once

#include "host/components/unit_json.h"

namespace Host {

// The text and a line feed. A failure stays in the stream, for FlushStandardOutput to report.
void PrintLine(const JsonText& text);

// Whatever was printed must have reached its place: throws Errors::OutputFailed.
void FlushStandardOutput();

} // namespace Host
