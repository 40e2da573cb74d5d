// The input changes the selector and the options of a valid request for logs.

#include "enterprise/common/logging/dml/log_collector.h"
#include "fuzz/support.h"
#include "fuzz/unit_decoder.h"
#include "tests/support/errors.h"
#include "tests/support/log_rows.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;

// The decoder gets these words along with the input, so that it can use names which random bytes
// would hardly ever spell.
constexpr const char* Words[] = {"Is",
                                 "Activity",
                                 "StartDate",
                                 "EndDate",
                                 "ValueIn",
                                 "LogFilter",
                                 "Severity",
                                 "Recursive",
                                 "FullLineOutput",
                                 "Nil",
                                 "Logging::ActivityLogFile",
                                 "Logging::ActivityLogZipFile",
                                 "Logging::ApplicationLogZipFile"};

// Counts the answers and ignores what they hold.
struct CountingReceiver final : Dml::Receiver {
  void Receive(Por::Construction::Unit&) override { ++answers; }
  int answers = 0;
};

} // namespace

// Starts from a request for one activity with a severity filter, and lets one decoder alter first
// the selector and then the options. Whatever the changes do, the collector must either fail
// without an answer or succeed with exactly one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UnitPtr selector = Composite({{"Activity", Common::Guid{1}}});
  UnitPtr options = Composite({{"LogFilter", Composite({{"Severity", WithTrait(0U, "ValueIn", Array(1U, 4U))}})}});
  Fuzzing::UnitDecoder decoder(data, size, Words);
  decoder.Decorate(*selector);
  decoder.Decorate(*options);

  FixedLogs logs;
  // A single row of a single job, so more than one answer would be wrong.
  logs.rows = {RowAt(0, u"one row")};
  CountingReceiver receiver;
  const Logging::LogCollectorContext context{
      {std::move(selector), std::move(options)}, logs, Por::GetDefaultUnitFactory()};
  // The error is caught and kept, since a rejected request is a normal outcome here.
  const Common::Error error = Thrown([&] { Logging::CollectLogs(context, receiver); });
  Fuzzing::Require(receiver.answers == (error.Failed() ? 0 : 1), "one job's rows give one answer or an error");
  return 0;
}
