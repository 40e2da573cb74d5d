#include "host/cli/unit_json.h"

#include <nlohmann/json.hpp>

#include "core/common/error_parameters.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/visit.h"
#include "host/components/value_text.h"

namespace Host {
namespace {

using Json = nlohmann::json;

Json ToJson(const Por::View::Unit& unit);

template <Por::ScalarType Scalar>
Json ToJson(Scalar scalar) {
  return scalar;
}

Json ToJson(const Common::Guid& guid) { return guid.ToString(); }

Json ToJson(const std::u16string& text) { return EncodeUtf8(text); }

Json ToJson(const Por::Blob& bytes) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t byte : bytes)
    text.append({Digits[byte >> 4], Digits[byte & 0xF]});
  return text;
}

Json HeadToJson(const Common::Error& error) {
  Json parameters = Json::object();
  const Common::ErrorRecord* head = error.Head();
  for (std::string_view names = head ? head->kind->GetParamNames(head) : ""; !names.empty();) {
    const std::string name(Common::Detail::TakeParamName(names));
    if (const char* text = error.StringParam(name.c_str()))
      parameters[name] = text;
    else if (const char16_t* wideText = error.WideStringParam(name.c_str()))
      parameters[name] = EncodeUtf8(wideText);
    else
      parameters[name] = error.NumberParam(name.c_str());
  }
  return {{"Code", error.Code()}, {"Message", ToJson(error.Message())}, {"Parameters", std::move(parameters)}};
}

// Flat, because a stored chain may be longer than the stack is deep.
Json ToJson(const Common::Error& error) {
  Json json = HeadToJson(error);
  Json& causes = json["Causes"] = Json::array();
  for (Common::Error cause = error.Cause(); cause.Failed(); cause = cause.Cause())
    causes.push_back(HeadToJson(cause));
  return json;
}

Json ToJson(const Por::View::Unit& unit) {
  using namespace Por::View;
  Json json;
  Por::Visit(unit, Por::Overloaded{
                       [](const NilValue&) {},
                       [&](const ArrayValue& array) {
                         json = Json::array();
                         Por::ForEachElement(array, [&](const Unit& element) { json.push_back(ToJson(element)); });
                       },
                       [&](const CompositeValue& composite) {
                         json = Json::object();
                         Por::ForEachProperty(composite, [&](const Property& property) {
                           json[property.name().Text()] = ToJson(property.unit());
                         });
                       },
                       [&](const auto& stored) { json = ToJson(stored.Get()); },
                   });
  return json;
}

} // namespace

std::string UnitToJson(const Por::View::Unit& unit) {
  constexpr int OneLine = -1;
  return ToJson(unit).dump(OneLine, ' ', false, Json::error_handler_t::replace);
}

} // namespace Host
