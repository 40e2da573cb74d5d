#pragma once

// Values on the command line. Each reader takes the whole text, or throws a UsageError that names `what` and the text.

#include <charconv>
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>

#include "host/components/value_text.h"

namespace Host {

class UsageError : public std::runtime_error {
public:
  using runtime_error::runtime_error;

  UsageError(const std::string& what, std::string_view text, const std::string& expected)
      : runtime_error(what + ": '" + std::string(text) + "' is not " + expected) {}
};

// Decimal, or hexadecimal after "0x" as error codes are written.
template <std::integral Number>
void ReadArgument(const std::string& what, std::string_view text, Number& number) {
  const bool isHex = (text.starts_with("0x") || text.starts_with("0X")) && !text.substr(2).starts_with('-');
  const char* last = text.data() + text.size();
  const auto [end, failure] = std::from_chars(text.data() + (isHex ? 2 : 0), last, number, isHex ? 16 : 10);
  if (failure != std::errc() || end != last)
    throw UsageError(what, text,
                     "a number from " + std::to_string(std::numeric_limits<Number>::min()) + " to " +
                         std::to_string(std::numeric_limits<Number>::max()));
}

inline void ReadArgument(const std::string& what, std::string_view text, bool& flag) {
  flag = text == "true" || text == "1";
  if (!flag && text != "false" && text != "0")
    throw UsageError(what, text, "true or false");
}

inline void ReadArgument(const std::string& what, std::string_view text, Common::Guid& guid) {
  const std::optional<Common::Guid> parsed = ParseGuid(text);
  if (!parsed)
    throw UsageError(what, text, "a GUID of the form " + Common::Guid().ToString());
  guid = *parsed;
}

inline void ReadArgument(const std::string& /*what*/, std::string_view text, std::u16string& wide) {
  wide = DecodeUtf8(text);
}

} // namespace Host
