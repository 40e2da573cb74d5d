#include "enterprise/common/por/walk/unit_printer.h"

#include <charconv>
#include <sstream>
#include <string_view>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/value_type_index.h"
#include "enterprise/common/por/visit.h"

namespace Por::Util {
namespace {

// The mangled type names of the scalar kinds. Spelled out, because the text knows its 64-bit kinds as long long.
constexpr std::string_view TypeLetters = "bhatsjiyxd";

// Neither the stream's flags nor the host's locale have a say in these.
template <typename Number, typename... Format>
std::string NumberText(Number number, Format... format) {
  char buffer[32];
  return {buffer, std::to_chars(buffer, std::end(buffer), number, format...).ptr};
}

template <ScalarType T>
std::string Describe(const View::ScalarValue<T>& value) {
  const std::string type = std::string("(") + TypeLetters[KindOf<T> - Kind::Boolean] + ") = ";
  if constexpr (KindOf<T> == Kind::Double)
    return type + NumberText(value.Get(), std::chars_format::general, 16);
  else
    return type + NumberText(+value.Get());
}

std::string Describe(const View::NilValue&) { return "(NIL)"; }
std::string Describe(const View::ValueOf<Blob>& blob) { return "(Blob) Size = " + NumberText(blob.Get().size()); }
std::string Describe(const View::ValueOf<Common::Guid>& guid) { return "(Common::Guid) = " + guid.Get().ToString(); }
std::string Describe(const View::ArrayValue&) { return "(Array)"; }
std::string Describe(const View::CompositeValue&) { return "(Composite)"; }

std::string Describe(const View::ValueOf<std::u16string>& text) {
  return "(Common::String) = " + Common::ToUtf8(text.Get());
}

std::string DescribeHead(const Common::Error& error) {
  const std::string message = Common::ToUtf8(error.Message());
  return " Code = " + NumberText(error.Code()) + " LineTag = " + NumberText(error.Tag().value, 16) +
         (message.empty() ? "" : " Message = ") + message;
}

std::string Describe(const View::ValueOf<Common::Error>& error) {
  return "(Common::Error)" + DescribeHead(error.Get());
}

// Prints at one depth of the tree.
class Printer {
public:
  Printer(std::ostream& out, std::string indent, bool newlines, unsigned depth = 0)
      : out_(out), indent_(std::move(indent)), newlines_(newlines), depth_(depth) {}

  void Print(const std::string& label, const View::Unit& unit) const {
    if (depth_ > MaxNesting)
      return Line(label + " ...");
    Visit(unit, [&](const auto& value) {
      Line(label + ' ' + Describe(value));
      Below().PrintDetails(unit, value);
    });
  }

private:
  Printer Below() const { return {out_, indent_ + "  ", newlines_, depth_ + 1}; }

  void Line(const std::string& text) const {
    out_ << indent_ << text;
    EndLine();
  }

  void EndLine() const {
    if (newlines_)
      out_ << '\n' << std::flush;
  }

  template <typename Value>
  void PrintDetails(const View::Unit& unit, const Value& value) const {
    if constexpr (KindOfValue<Value> == Kind::Error)
      PrintCauses(value.Get().Cause());
    ForEachTrait(unit, [&](const View::Trait& trait) { PrintTrait(trait); });
    if constexpr (KindOfValue<Value> == Kind::Array) {
      uint64_t index = 0;
      ForEachElement(value, [&](const View::Unit& element) { Print(NumberText(index++), element); });
    } else if constexpr (KindOfValue<Value> == Kind::Composite) {
      ForEachProperty(value, [&](const View::Property& property) { Print(property.name().Text(), property.unit()); });
    }
  }

  // Causes are a chain, not nesting: every one is shown, each two spaces further in, without recursion.
  void PrintCauses(Common::Error cause) const {
    for (std::string indent = indent_; cause.Failed(); cause = cause.Cause(), indent += "  ") {
      out_ << indent << "(SubError)" << DescribeHead(cause);
      EndLine();
    }
  }

  void PrintTrait(const View::Trait& trait) const {
    Printer(out_, indent_, false, depth_).Print(std::string("[") + trait.name().Text(), trait.unit());
    if (GetValueTypeIndex(trait.unit()) >= Kind::Array)
      out_ << indent_;
    out_ << ']';
    EndLine();
  }

  std::ostream& out_;
  std::string indent_;
  bool newlines_;
  unsigned depth_;
};

} // namespace

void PrintUnit(const View::Unit& unit, const std::string& indent, std::ostream& out, bool newlines) {
  Printer(out, indent, newlines).Print("Root", unit);
}

std::u16string UnitToString(const View::Unit& unit) {
  std::ostringstream text;
  PrintUnit(unit, " ", text, true);
  return Common::FromUtf8(text.str());
}

} // namespace Por::Util
