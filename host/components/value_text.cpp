#include "host/components/value_text.h"

#include <strings.h>

#include "core/common/text_encoding.h"

namespace Host {
namespace {

template <typename To, typename From>
To ConvertBetweenNuls(std::basic_string_view<From> text, bool (*convert)(To&, const From*, size_t)) {
  To whole;
  for (;;) {
    const std::basic_string_view<From> run = text.substr(0, text.find(From{}));
    if (To converted; !run.empty()) {
      convert(converted, run.data(), run.size());
      whole += converted;
    }
    if (run.size() == text.size())
      return whole;
    whole.push_back(0);
    text.remove_prefix(run.size() + 1);
  }
}

} // namespace

std::string EncodeUtf8(std::u16string_view text) { return ConvertBetweenNuls(text, Common::Utf16ToUtf8); }

std::u16string DecodeUtf8(std::string_view text) { return ConvertBetweenNuls(text, Common::Utf8ToUtf16); }

std::optional<Common::Guid> ParseGuid(std::string_view text) {
  const std::string terminated(text);
  Common::Guid guid;
  if (!guid.Parse(terminated.c_str()))
    return std::nullopt;
  const std::string canonical = guid.ToString();
  if (canonical.size() != text.size() || strcasecmp(canonical.c_str(), terminated.c_str()) != 0)
    return std::nullopt;
  return guid;
}

} // namespace Host
