#include "enterprise/common/por/types_mismatch.h"

#include <iterator>
#include <new>

#include "core/common/format_message.h"
#include "core/common/trace.h"
#include "core/common/unix/back_trace.h"
#include "enterprise/common/por/kinds.h"
#include "enterprise/common/por/module_error.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/types_mismatch"};

constexpr const char* KindNames[] = {"nil",   "boolean", "byte",  "sbyte",  "word",     "sword",
                                     "dword", "sdword",  "qword", "sqword", "double",   "blob",
                                     "guid",  "string",  "error", "array",  "composite"};
static_assert(std::size(KindNames) == KindCount);

constexpr uint32_t MaxLoggedFrames = 32;

void TraceStackLine(const std::u16string& line) { Common::Trace(Common::TraceLevel::Stack, 0, 0, line.c_str()); }

bool LogStackFrame(uint32_t index, const char* line, void*) {
  TraceStackLine(Common::FormatMessage(u"Stack frame {0}: '{1}'", uint64_t{index}, line));
  return true;
}

void LogStack(const char* from) {
  TraceStackLine(Common::FormatMessage(u"Stack logging from '{0}'", from));
  Common::WalkBackTrace({MaxLoggedFrames, LogStackFrame, nullptr});
}

// The error's tag names only this file, so the stack in the trace is what tells who met the wrong kind.
template <typename MakeMessage>
Common::Error MakeError(const char* function, uint32_t line, MakeMessage makeMessage) {
  try {
    LogStack((std::string("Por::Util::Detail::") + function).c_str());
    return Common::MakeTraceLevelError(Errors::TypeMismatch, makeMessage(), Source.Tag(function, line));
  } catch (const std::bad_alloc&) {
    return Common::Error::MakeFallbackError();
  }
}

} // namespace

std::u16string ValueTypeName(uint32_t kind) {
  return Common::FromUtf8(kind < KindCount ? KindNames[kind] : std::to_string(kind));
}

namespace Detail {

Common::Error MakeTypeMismatchError() {
  return MakeError("MakeTypeMismatchError", 50, [] { return TypeMismatchKey; });
}

Common::Error MakeTypeMismatchError(uint32_t expected, uint32_t actual) {
  return MakeError("MakeTypeMismatchError", 62, [&] {
    return Common::FormatMessage(TypeMismatchWithKindsKey, ValueTypeName(expected), ValueTypeName(actual));
  });
}

Common::Error MakePropertyTypeMismatchError(const Name& name, uint32_t expected, uint32_t actual) {
  return MakeError("MakePropertyTypeMismatchError", 69, [&] {
    return Common::FormatMessage(PropertyTypeMismatchKey, name.Text(), ValueTypeName(expected), ValueTypeName(actual));
  });
}

void ThrowTypeMismatch() { throw ModuleError(MakeTypeMismatchError()); }

void ThrowTypeMismatch(uint32_t expected, uint32_t actual) {
  throw ModuleError(MakeTypeMismatchError(expected, actual));
}

} // namespace Detail
} // namespace Por::Util
