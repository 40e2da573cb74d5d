#pragma once

#include "core/common/error_record.h"

namespace Common {

// The kind of the records that Error::Deserialize builds. It answers every parameter, "$module" included,
// from the stored values, so a rebuilt error still names the module that raised it.
extern const ErrorRecordKind GenericErrorKind;

// A copy of the text that lives until the module is unloaded; equal texts share one. Any thread.
const char* InternErrorString(const char* text);

} // namespace Common
