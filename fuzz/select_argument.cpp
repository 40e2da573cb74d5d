// The input changes a valid argument of the select command or, when its first byte is 0, is an argument of its own.

#include "host/components/select_argument.h"
#include "enterprise/tools/log/binding/command_binding.h"
#include "fuzz/support.h"
#include "fuzz/unit_decoder.h"
#include "tests/support/errors.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;

// Given to the decoder as its vocabulary, for changes to the argument as well as for whole new
// ones.
constexpr const char* Words[] = {
    "Selection",  "Filter",        "AscendingOrder", "StartOffset", "Limit",       "TaskID",
    "TaskName",   "Code",          "StartDate",      "JobIds",      "WorkflowIDs", "FullLineOutput",
    "IsOptional", "optional_type", "is_null",        "IsContainer", "set",         "Version",
    "Is",         "IsEmpty",       "ptr_mark",       "ClassID",     "Object"};

} // namespace

// Begins with a valid argument made from a selection with a code, a task name and one job ID, so
// that small changes reach deep into the reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogViewManagement::RowSelection selection;
  selection.Filter.Code = 7;
  selection.Filter.TaskName = std::u16string(u"task");
  selection.Filter.JobIds = LogViewManagement::GuidSet{Common::Guid{1}};
  UnitPtr argument = Host::MakeSelectArgument(selection);

  Fuzzing::UnitDecoder decoder(data, size, Words);
  // The size is tested first because empty input has no first byte to read. The decoder was given
  // the whole input, this byte included.
  if (size != 0 && data[0] == 0) {
    argument = decoder.Next();
    Thrown([&] { Tools::Log::ReadConfigureArgument(*argument); });
  } else {
    decoder.Decorate(*argument);
  }
  // Both kinds of argument end here. The error is dropped because refusing an argument is allowed;
  // crashing on it is not.
  Thrown([&] { Tools::Log::ReadSelectArgument(*argument, selection, &Por::GetDefaultUnitFactory()); });
  return 0;
}
