#include "host/runtime/error_text.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "core/common/error_parameters.h"
#include "core/common/text_encoding.h"

namespace Host {
namespace {

std::string DescribeHead(const Common::Error& error) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << error.Code();
  if (const std::string message = Common::ToUtf8(error.Message()); !message.empty())
    out << ' ' << message;

  for (std::string_view names = error.Head()->kind->GetParamNames(error.Head()); !names.empty();) {
    const std::string name(Common::Detail::TakeParamName(names));
    if (name.starts_with('$'))
      continue;
    if (const char* text = error.StringParam(name.c_str()))
      out << " [" << name << ": " << text << ']';
    else if (const char16_t* wideText = error.WideStringParam(name.c_str()))
      out << " [" << name << ": " << Common::ToUtf8(wideText) << ']';
  }

  std::string line = out.str();
  std::ranges::replace_if(
      line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

} // namespace

std::string DescribeError(const Common::Error& error) {
  std::string text;
  for (Common::Error link = error; link.Failed(); link = link.Cause())
    text.append(text.empty() ? "" : "\ncaused by ").append(DescribeHead(link));
  return text;
}

} // namespace Host
