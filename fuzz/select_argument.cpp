// The input changes a valid argument of the select command, and then is a whole argument of its own.

#include "enterprise/tools/log/binding/command_binding.h"
#include "fuzz/support.h"
#include "fuzz/unit_decoder.h"
#include "tests/support/errors.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;

constexpr const char* Words[] = {
    "Selection",  "Filter",        "AscendingOrder", "StartOffset", "Limit",       "TaskID",
    "TaskName",   "Code",          "StartDate",      "JobIds",      "WorkflowIDs", "FullLineOutput",
    "IsOptional", "optional_type", "is_null",        "IsContainer", "set",         "Version",
    "Is",         "IsEmpty",       "ptr_mark",       "ClassID",     "Object"};

template <typename T>
UnitPtr Present(T&& value) {
  return WithTrait(WithTrait(std::forward<T>(value), "IsOptional", u"optional_type"), "is_null", false);
}

void Read(const Por::View::Unit& argument) {
  LogViewManagement::RowSelection selection;
  Thrown([&] { Tools::Log::ReadSelectArgument(argument, selection, &Por::GetDefaultUnitFactory()); });
  Thrown([&] { Tools::Log::ReadConfigureArgument(argument); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UnitPtr filter = Composite({{"Code", Present(7U)},
                              {"TaskName", Present(u"task")},
                              {"JobIds", Present(WithTrait(Array(Common::Guid{1}), "IsContainer", u"set"))}});
  const UnitPtr argument = Composite({{"Selection", Composite({{"Filter", std::move(filter)}, {"Limit", 5U}})}});

  Fuzzing::UnitDecoder decoder(data, size, Words);
  decoder.Decorate(*argument);
  Read(*argument);
  Read(*decoder.Next());
  return 0;
}
