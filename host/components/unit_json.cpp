#include "host/components/unit_json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <tuple>
#include <utility>

#include "core/common/error_parameters.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/visit.h"
#include "host/components/value_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Host {

void JsonText::AppendAcrossBlocks(std::string_view bytes) {
  while (!bytes.empty()) {
    if (block_ == blockEnd_)
      NewBlock();
    const size_t part = std::min(bytes.size(), static_cast<size_t>(blockEnd_ - block_));
    block_ = std::copy_n(bytes.data(), part, block_);
    bytes.remove_prefix(part);
  }
}

bool JsonText::WriteTo(std::ostream& stream) const {
  for (const auto& block : blocks_) {
    const size_t used = &block == &blocks_.back() ? static_cast<size_t>(block_ - block.get()) : BlockSize;
    if (!stream.write(block.get(), static_cast<std::streamsize>(used)))
      return false;
  }
  return true;
}

void JsonText::Clear() {
  blocks_.resize(std::min<size_t>(blocks_.size(), 1));
  block_ = blocks_.empty() ? nullptr : blocks_.front().get();
  blockEnd_ = blocks_.empty() ? nullptr : block_ + BlockSize;
}

void JsonText::NewBlock() {
  block_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(BlockSize)).get();
  blockEnd_ = block_ + BlockSize;
}

namespace {

constexpr char HexDigits[] = "0123456789abcdef";
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Texts are scanned sixteen characters at a time: most of a log's text is plain, and a run of it is copied whole.
// Plain is printable ASCII but the quote and the backslash, what stands for itself in JSON text.
constexpr size_t LaneCount = 16;
using Lanes = std::array<char, LaneCount>;

// A bit for each of the bytes that is plain, from the lowest.
uint16_t PlainMask(const Lanes& lanes) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.data()));
  // Compared as signed, the bytes from 0x80 up are below the space too.
  const __m128i printable = _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F));
  const __m128i escaped =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return static_cast<uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(escaped, printable)));
#else
  uint16_t mask = 0;
  for (size_t lane = 0; lane < LaneCount; ++lane) {
    const auto byte = static_cast<uint8_t>(lanes[lane]);
    if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\')
      mask = static_cast<uint16_t>(mask | 1u << lane);
  }
  return mask;
#endif
}

// Sixteen characters as bytes. A unit above 0xFF becomes a byte that is not plain.
Lanes ToLanes(const char* bytes) {
  Lanes lanes;
  std::copy_n(bytes, LaneCount, lanes.begin());
  return lanes;
}

Lanes ToLanes(const char16_t* units) {
  Lanes lanes;
#if defined(__SSE2__)
  const auto* words = reinterpret_cast<const __m128i*>(units);
  // Saturated as signed words: 0x100 to 0x7FFF become 0xFF, and 0x8000 up become 0.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.data()),
                   _mm_packus_epi16(_mm_loadu_si128(words), _mm_loadu_si128(words + 1)));
#else
  for (size_t lane = 0; lane < LaneCount; ++lane)
    lanes[lane] = static_cast<char>(units[lane] > 0xFF ? 0 : units[lane]);
#endif
  return lanes;
}

// The last characters of a text, fewer than sixteen, padded with NULs, which are not plain.
template <typename Char>
std::array<Char, LaneCount> Padded(std::basic_string_view<Char> rest) {
  std::array<Char, LaneCount> padded{};
  std::copy(rest.begin(), rest.end(), padded.begin());
  return padded;
}

// Compact JSON whose escapes, number forms and replacements of ill-formed text stay fixed, because scripts compare
// what loghost prints byte for byte.
class Writer {
public:
  explicit Writer(JsonText& text) : text_(text) {}

  void Write(const Por::View::Unit& unit) {
    using namespace Por::View;
    Por::Visit(unit, Por::Overloaded{
                         [&](const NilValue&) { text_.Append("null"); },
                         [&](const ArrayValue& array) {
                           text_.Append('[');
                           bool first = true;
                           Por::ForEachElement(array, [&](const Unit& element) {
                             if (!std::exchange(first, false))
                               text_.Append(',');
                             Write(element);
                           });
                           text_.Append(']');
                         },
                         [&](const CompositeValue& composite) { Write(composite); },
                         [&](const auto& stored) { Write(stored.Get()); },
                     });
  }

private:
  struct Member {
    std::string_view name;
    size_t position;
    const Por::View::Unit* unit;

    bool operator<(const Member& other) const {
      return std::tie(name, position) < std::tie(other.name, other.position);
    }
  };

  void Write(const Por::View::CompositeValue& composite) {
    // One list for each level of nesting, kept for the next composite there, so that rows cost no allocation.
    if (depth_ == members_.size())
      members_.emplace_back();
    std::vector<Member>& members = members_[depth_];
    members.clear();
    Por::ForEachProperty(composite, [&](const Por::View::Property& property) {
      members.push_back({property.name().Text(), members.size(), &property.unit()});
    });
    // The module's composites keep their properties in this order already.
    if (!std::is_sorted(members.begin(), members.end()))
      std::sort(members.begin(), members.end());

    ++depth_;
    text_.Append('{');
    bool first = true;
    for (size_t index = 0; index < members.size(); ++index) {
      if (index + 1 < members.size() && members[index + 1].name == members[index].name)
        continue; // The last of one name is written.
      if (!std::exchange(first, false))
        text_.Append(',');
      WriteName(members[index].name);
      Write(*members[index].unit);
    }
    text_.Append('}');
    --depth_;
  }

  void WriteName(std::string_view name) {
    WriteText(name);
    text_.Append(':');
  }

  void Write(bool value) { text_.Append(value ? "true" : "false"); }

  template <std::integral Number>
  void Write(Number number) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    text_.Append(std::string_view(digits, static_cast<size_t>(end - digits)));
  }

  // The shortest digits that read back as the number, placed as the library placed them: plainly from 1e-4 up to
  // 1e15, else with an exponent of at least two digits.
  void Write(double number) {
    if (!std::isfinite(number))
      return text_.Append("null");
    if (std::signbit(number))
      text_.Append('-');
    number = std::fabs(number);
    if (number == 0)
      return text_.Append("0.0");

    char scientific[32];
    const char* end =
        std::to_chars(std::begin(scientific), std::end(scientific), number, std::chars_format::scientific).ptr;
    const std::string_view form(scientific, static_cast<size_t>(end - scientific));
    const size_t mark = form.find('e');
    std::string digits(1, form[0]);
    if (mark > 1)
      digits.append(form.substr(2, mark - 2));
    int exponent = 0;
    std::from_chars(form.data() + mark + (form[mark + 1] == '+' ? 2 : 1), end, exponent);

    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1; // Digits before the decimal point.
    std::string placed;
    if (count <= point && point <= 15) {
      placed = digits + std::string(static_cast<size_t>(point - count), '0') + ".0";
    } else if (0 < point && point <= 15) {
      placed = digits.substr(0, static_cast<size_t>(point)) + '.' + digits.substr(static_cast<size_t>(point));
    } else if (-4 < point && point <= 0) {
      placed = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else {
      placed = digits.substr(0, 1);
      if (count > 1)
        placed += '.' + digits.substr(1);
      const int shown = point - 1;
      placed += shown < 0 ? "e-" : "e+";
      const int magnitude = std::abs(shown);
      if (magnitude < 10)
        placed += '0';
      placed += std::to_string(magnitude);
    }
    text_.Append(placed);
  }

  void Write(const Por::Blob& bytes) {
    constexpr char Digits[] = "0123456789ABCDEF";
    text_.Append('"');
    for (const uint8_t byte : bytes) {
      text_.Append(Digits[byte >> 4]);
      text_.Append(Digits[byte & 0xF]);
    }
    text_.Append('"');
  }

  void Write(const Common::Guid& guid) {
    text_.Append('"');
    text_.Append(View(FormatGuid(guid)));
    text_.Append('"');
  }

  void Write(const std::u16string& text) { WriteText(std::u16string_view(text)); }

  // Flat, because a stored chain may be longer than the stack is deep.
  void Write(const Common::Error& error) {
    text_.Append("{\"Causes\":[");
    bool first = true;
    for (Common::Error cause = error.Cause(); cause.Failed(); cause = cause.Cause()) {
      if (!std::exchange(first, false))
        text_.Append(',');
      text_.Append('{');
      WriteHead(cause);
      text_.Append('}');
    }
    text_.Append("],");
    WriteHead(error);
    text_.Append('}');
  }

  void WriteHead(const Common::Error& error) {
    text_.Append("\"Code\":");
    Write(error.Code());
    text_.Append(",\"Message\":");
    WriteText(std::u16string_view(error.Message()));
    text_.Append(",\"Parameters\":{");

    std::vector<std::string> names;
    const Common::ErrorRecord* head = error.Head();
    for (std::string_view list = head ? head->kind->GetParamNames(head) : ""; !list.empty();)
      names.emplace_back(Common::Detail::TakeParamName(list));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
      if (&name != &names.front())
        text_.Append(',');
      WriteName(name);
      if (const char* narrow = error.StringParam(name.c_str()))
        WriteText(std::string_view(narrow));
      else if (const char16_t* wide = error.WideStringParam(name.c_str()))
        WriteText(std::u16string_view(wide));
      else
        Write(error.NumberParam(name.c_str()));
    }
    text_.Append('}');
  }

  void WriteEscaped(uint8_t byte) {
    switch (byte) {
    case '"':
      return text_.Append("\\\"");
    case '\\':
      return text_.Append("\\\\");
    case '\b':
      return text_.Append("\\b");
    case '\f':
      return text_.Append("\\f");
    case '\n':
      return text_.Append("\\n");
    case '\r':
      return text_.Append("\\r");
    case '\t':
      return text_.Append("\\t");
    default:
      if (byte >= 0x20)
        return text_.Append(static_cast<char>(byte));
      const char escape[] = {'\\', 'u', '0', '0', HexDigits[byte >> 4], HexDigits[byte & 0xF]};
      text_.Append(std::string_view(escape, sizeof escape));
    }
  }

  // The bytes of a well-formed sequence that begins at `at`, or 0. `checked` tells how many bytes belong to the
  // ill-formed part, which ends before the first byte that cannot continue it.
  static size_t SequenceAt(std::string_view text, size_t at, size_t& checked) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    checked = 1;
    if (length == 0)
      return 0;
    for (; checked < length; ++checked) {
      if (at + checked == text.size())
        return 0;
      const auto next = static_cast<uint8_t>(text[at + checked]);
      uint8_t low = 0x80;
      uint8_t high = 0xBF;
      if (checked == 1) {
        low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
      }
      if (next < low || next > high)
        return 0;
    }
    return length;
  }

  void WriteText(std::string_view text) {
    text_.Append('"');
    for (size_t at = 0; at < text.size();) {
      at += AppendPlainPrefix(text.substr(at));
      if (at == text.size())
        break;
      const auto byte = static_cast<uint8_t>(text[at]);
      if (byte < 0x80) {
        WriteEscaped(byte);
        ++at;
        continue;
      }
      size_t checked = 0;
      const size_t length = SequenceAt(text, at, checked);
      text_.Append(length ? text.substr(at, length) : Replacement);
      at += length ? length : checked;
    }
    text_.Append('"');
  }

  // A lone surrogate stands for the three bytes that a UTF-8 encoder gives it, each of which is ill-formed.
  void WriteText(std::u16string_view text) {
    text_.Append('"');
    for (size_t at = 0; at < text.size(); ++at) {
      at += AppendPlainPrefix(text.substr(at));
      if (at == text.size())
        break;
      const char32_t unit = text[at];
      if (unit < 0x80) {
        WriteEscaped(static_cast<uint8_t>(unit));
      } else if (unit < 0x800) {
        text_.Append(static_cast<char>(0xC0 | unit >> 6));
        text_.Append(static_cast<char>(0x80 | (unit & 0x3F)));
      } else if (unit < 0xD800 || unit > 0xDFFF) {
        AppendThree(unit);
      } else if (unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
        const char32_t value = 0x10000 + ((unit - 0xD800) << 10 | (text[++at] - 0xDC00));
        text_.Append(static_cast<char>(0xF0 | value >> 18));
        text_.Append(static_cast<char>(0x80 | (value >> 12 & 0x3F)));
        text_.Append(static_cast<char>(0x80 | (value >> 6 & 0x3F)));
        text_.Append(static_cast<char>(0x80 | (value & 0x3F)));
      } else {
        for (int count = 0; count < 3; ++count)
          text_.Append(Replacement);
      }
    }
    text_.Append('"');
  }

  // Appends the plain characters that begin the text, as bytes, and gives how many there were.
  template <typename Char>
  size_t AppendPlainPrefix(std::basic_string_view<Char> text) {
    size_t at = 0;
    for (; at + LaneCount <= text.size(); at += LaneCount) {
      if (const size_t plain = AppendPlainLanes(text.data() + at); plain < LaneCount)
        return at + plain;
    }
    return at == text.size() ? at : at + AppendPlainLanes(Padded(text.substr(at)).data());
  }

  // Appends the plain characters that begin the sixteen, and gives how many there were.
  template <typename Char>
  size_t AppendPlainLanes(const Char* sixteen) {
    const Lanes lanes = ToLanes(sixteen);
    const auto plain = static_cast<size_t>(std::countr_one(PlainMask(lanes)));
    text_.Append(std::string_view(lanes.data(), plain));
    return plain;
  }

  void AppendThree(char32_t unit) {
    text_.Append(static_cast<char>(0xE0 | unit >> 12));
    text_.Append(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
    text_.Append(static_cast<char>(0x80 | (unit & 0x3F)));
  }

  JsonText& text_;
  std::deque<std::vector<Member>> members_; // Stays where it is as it grows.
  size_t depth_ = 0;
};

} // namespace

void WriteJson(const Por::View::Unit& unit, JsonText& text) { Writer(text).Write(unit); }

} // namespace Host
