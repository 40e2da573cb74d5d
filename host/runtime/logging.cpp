#include "ext/logging.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/common/text_encoding.h"
#include "core/common/trace.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

constexpr int Success = 0;
constexpr int Failure = 1;
constexpr char DefaultChannel[] = "service";

struct Library {
  std::mutex mutex;
  std::map<std::string, std::string> logFiles; // By the name of their property.
  std::string failingProperty;
  LoggingControl control;

  bool Answers(std::string_view channel, const char* property) const {
    return channel == DefaultChannel && property != failingProperty;
  }
};

Library TheLibrary;
constinit std::atomic<size_t> UnfreedTexts{0};

int HandOut(const std::string& text, char** out) {
  char* copy = strdup(text.c_str());
  if (!copy)
    return Failure;
  ++UnfreedTexts;
  *out = copy;
  return Success;
}

// The one setting is the trace threshold: "level" asks for it and "level=N" sets it.
std::string Configure(const std::string& configuration) {
  for (int level = 0; level <= Common::TraceLevel::Assertion; ++level) {
    if (configuration == "level=" + std::to_string(level))
      SetTraceThreshold(level);
  }
  std::string state = "level=" + std::to_string(GetTraceThreshold());
  if (configuration == "level" || configuration == state)
    return state;
  return "not understood: '" + configuration + "' (known are 'level' and 'level=0' to 'level=5')";
}

LoggingControl CurrentControl() {
  const std::scoped_lock lock(TheLibrary.mutex);
  return TheLibrary.control ? TheLibrary.control : Configure;
}

} // namespace

void SetLogFiles(std::vector<std::string> paths) {
  const std::scoped_lock lock(TheLibrary.mutex);
  TheLibrary.logFiles.clear();
  for (size_t index = 0; index < paths.size(); ++index)
    TheLibrary.logFiles["log-file-" + std::to_string(index)] = std::move(paths[index]);
}

void SetFailingLogProperty(std::string property) {
  const std::scoped_lock lock(TheLibrary.mutex);
  TheLibrary.failingProperty = std::move(property);
}

void SetLoggingControl(LoggingControl control) {
  const std::scoped_lock lock(TheLibrary.mutex);
  TheLibrary.control = std::move(control);
}

size_t CountUnfreedLoggingTexts() { return UnfreedTexts; }

} // namespace Host

// Trace records have no room for an origin, so the line is as good a tag as any.
uint64_t Logging_BuildLineTag(const char* /*file*/, const char* /*function*/, uint32_t line) { return line; }

void Logging_LogWithTag(const char* /*channel*/, int32_t level, const char* format, va_list arguments,
                        uint64_t /*tag*/) {
  char* formatted = nullptr;
  if (vasprintf(&formatted, format, arguments) < 0)
    return;
  const std::unique_ptr<char, decltype(&std::free)> line(formatted, std::free);
  Logging_GetTracer()->Trace(nullptr, level, 0, 0, Common::FromUtf8(line.get()).c_str());
}

int Logging_Control(const char* configuration, char** answer) {
  const std::optional<std::string> text = Host::CurrentControl()(configuration);
  return text ? Host::HandOut(*text, answer) : Host::Failure;
}

int Logging_GetDefaultChannel(char** name) { return Host::HandOut(Host::DefaultChannel, name); }

int Logging_GetProperty(const char* channel, const char* property, char** value, uint32_t /*flags*/) {
  Host::Library& library = Host::TheLibrary;
  const std::scoped_lock lock(library.mutex);
  const auto file = library.logFiles.find(property);
  if (!library.Answers(channel, property) || file == library.logFiles.end())
    return Host::Failure;
  return Host::HandOut(file->second, value);
}

int Logging_GetDWordProperty(const char* channel, const char* property, uint32_t* value, uint32_t /*flags*/) {
  Host::Library& library = Host::TheLibrary;
  const std::scoped_lock lock(library.mutex);
  if (!library.Answers(channel, property) || std::string_view(property) != "number-of-logs")
    return Host::Failure;
  *value = static_cast<uint32_t>(library.logFiles.size());
  return Host::Success;
}

void Logging_Free(void* text) {
  if (text)
    --Host::UnfreedTexts;
  std::free(text);
}
