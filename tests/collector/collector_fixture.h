/*
 * Runs the log collector in tests against a log with given rows and keeps its answers. A test
 * fills `logs`, calls Collect with a selector and then inspects `answers`, or `error` for more
 * than the codes.
 */
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "enterprise/common/logging/dml/log_collector.h"
#include "enterprise/common/por/util/copy.h"
#include "tests/support/log_rows.h"
#include "tests/support/units.h"

namespace Testing {

struct KeptAnswers final : Dml::Receiver {
  void Receive(Por::Construction::Unit& answer) override {
    // Copied, because the answer is only lent by reference.
    units.push_back(Por::Util::CopyUnit(answer, Por::GetDefaultUnitFactory()));
  }

  std::vector<UnitPtr> units;
};

class CollectorFixture : public testing::Test {
protected:
  static UnitPtr Selector(const char16_t* className = u"Logging::ActivityLog") {
    return WithTrait(Composite({{"Activity", NumberedGuid(1)}}), "Is", className);
  }

  Codes Collect(UnitPtr selector, UnitPtr options = nullptr) {
    // The answers are those of the latest request alone.
    answers.units.clear();
    const Logging::LogCollectorContext context{
        {std::move(selector), std::move(options)}, logs, Por::GetDefaultUnitFactory()};
    error = Thrown([&] { Logging::CollectLogs(context, answers); });
    return CodesOf(error);
  }

  FixedLogs logs;
  KeptAnswers answers;
  Common::Error error;
};

} // namespace Testing
