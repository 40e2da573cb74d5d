// Times each piece of work next to a yardstick, and prints the ratios of their medians.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>

#include <nlohmann/json.hpp>

#include "bench/sample_logs.h"
#include "bench/select_road.h"
#include "core/common/text_encoding.h"
#include "enterprise/common/logging/dml/application_logs.h"
#include "enterprise/common/logging/dml/output_format.h"
#include "enterprise/common/por/util/assign.h"
#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/tools/log/binding/command_binding.h"
#include "host/runtime/settings.h"
#include "tests/support/lending_units.h"

namespace {

using LogViewManagement::LogRow;
using LogViewManagement::LogRows;

// The library reports a median only for benchmarks that repeat. With an odd count the median is
// one of the measured times, not the mean of two.
constexpr int Repetitions = 5;

// One line of the final table. The bar is the greatest ratio of work to yardstick that passes; a
// ratio equal to it still passes.
struct Comparison {
  std::string name;
  double bar;
  std::function<void()> work;
  std::function<void()> yardstick;
};

// Replaces the console's run lines: ReportRuns does not call the base class, so the runs print
// nothing there, and the medians are kept for the table that main prints at the end.
class MedianReporter final : public benchmark::ConsoleReporter {
public:
  MedianReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The time comes in the unit that Register sets, milliseconds. The key is the bare
      // registered name, without the suffixes that the library adds for repetitions and real time,
      // so that main can look it up by the same string.
      if (run.aggregate_name == "median")
        milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  // Holds no entry for a benchmark that did not run, for instance because a command-line filter
  // left it out.
  std::map<std::string, double> milliseconds;
};

// The registered function keeps a reference to the body, not a copy. The body must therefore
// outlive RunSpecifiedBenchmarks, which is why main passes members of its comparisons array and no
// temporaries.
void Register(const std::string& name, const std::function<void()>& body) {
  const auto run = [&body](benchmark::State& state) {
    for ([[maybe_unused]] const auto iteration : state)
      body();
  };
  // Wall time is what counts, since the select rows spend their time in child processes, which
  // this process's CPU time would not show.
  benchmark::RegisterBenchmark(name.c_str(), run)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(Repetitions);
}

// The yardstick for the archives: compresses the bytes in blocks of 64 KiB, keeps a running CRC of
// the plain bytes and throws the output away. Empty input skips the loop, so nothing is
// compressed.
void DeflateAndChecksum(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> output(64 << 10);
  z_stream stream{};
  // Negative window bits give a raw deflate stream, without zlib's header and checksum. That is
  // the form a ZIP entry holds, and the reason the CRC is computed separately.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  uLong crc = 0;
  while (!bytes.empty()) {
    const auto block = bytes.first(std::min(bytes.size(), output.size()));
    // The block is cut off before it is compressed, so that an empty rest marks the last block
    // below. Of 150,000 bytes, two blocks of 65,536 go in with Z_NO_FLUSH and the last 18,928 with
    // Z_FINISH.
    bytes = bytes.subspan(block.size());
    crc = crc32_z(crc, block.data(), block.size());
    stream.next_in = const_cast<uint8_t*>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    // A full output buffer can mean that more is pending, so the same block goes on until a call
    // leaves room. Only then has zlib taken in the whole block, or ended the stream after
    // Z_FINISH. Each round overwrites the output of the one before.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, bytes.empty() ? Z_FINISH : Z_NO_FLUSH);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  benchmark::DoNotOptimize(crc);
}

// Joins the messages as UTF-16 bytes, each followed by a line break: a message of 10 code units
// gives 20 bytes and 4 for the break. It serves both as the input of the ZIP yardstick and, timed
// itself, as the yardstick of the text answer.
std::vector<uint8_t> AppendLines(const LogRows& rows) {
  std::vector<uint8_t> bytes;
  const auto append = [&](std::u16string_view text) {
    const auto* first = reinterpret_cast<const uint8_t*>(text.data());
    bytes.insert(bytes.end(), first, first + text.size() * sizeof(char16_t));
  };
  for (const LogRow& row : rows) {
    append(row.Message);
    append(u"\r\n");
  }
  return bytes;
}

// Runs one output format from start to end: makes the output, writes the rows one by one and
// finishes into a receiver that only keeps the optimizer from dropping the answer. The receiver is
// declared before the output and so outlives it.
template <typename MakeOutput>
void Answer(MakeOutput makeOutput, const LogRows& rows) {
  struct Discarding final : Dml::Receiver {
    void Receive(Por::Construction::Unit& answer) override { benchmark::DoNotOptimize(&answer); }
  } receiver;
  const auto output = makeOutput(Por::GetDefaultUnitFactory());
  for (const LogRow& row : rows)
    output->Write(row);
  output->Finish(receiver);
}

// A row in the types that JSON holds natively, so that the yardstick spends no time on conversions.
struct JsonRow {
  explicit JsonRow(const LogRow& row)
      : guids{{"TaskID", row.TaskID.ToString()},       {"JobID", row.JobID.ToString()},
              {"PolicyID", row.PolicyID.ToString()},   {"InstanceID", row.InstanceID.ToString()},
              {"MachineID", row.MachineID.ToString()}, {"ActivityType", row.ActivityType.ToString()}},
        texts{{"TaskName", Common::ToUtf8(row.TaskName)},       {"TaskOwner", Common::ToUtf8(row.TaskOwner)},
              {"PolicyName", Common::ToUtf8(row.PolicyName)},   {"InstanceName", Common::ToUtf8(row.InstanceName)},
              {"MachineName", Common::ToUtf8(row.MachineName)}, {"Category", Common::ToUtf8(row.Category)},
              {"Message", Common::ToUtf8(row.Message)},         {"ActivityName", Common::ToUtf8(row.ActivityName)}},
        source(row) {}

  // The names are string literals, so the pointers stay valid. Both array sizes must match the
  // lists in the constructor: a shorter list would leave a null name, which BuildJson would use as
  // a key.
  std::pair<const char*, std::string> guids[6];
  std::pair<const char*, std::string> texts[8];
  // Refers to the row instead of copying it, so the rows must stay in place for as long as the
  // JsonRow is used.
  const LogRow& source;
};

// Gives each row 20 members: 6 GUIDs, 8 texts and the 6 set one by one. The document is destroyed
// on return, so the measured time includes taking it down.
void BuildJson(const std::vector<JsonRow>& rows) {
  nlohmann::json result;
  // The value starts as null and becomes an array with the first push_back; without rows it stays
  // null.
  nlohmann::json& array = result["Rows"];
  for (const JsonRow& row : rows) {
    nlohmann::json object;
    for (const auto& [name, text] : row.guids)
      object[name] = text;
    for (const auto& [name, text] : row.texts)
      object[name] = text;
    object["InstanceType"] = row.source.InstanceType;
    object["Code"] = row.source.Code;
    object["Severity"] = row.source.Severity;
    object["Time"] = row.source.Time;
    object["PureDebugTrace"] = row.source.PureDebugTrace;
    object["OriginalError"] = nullptr;
    array.push_back(std::move(object));
  }
  result["TotalRows"] = rows.size();
  benchmark::DoNotOptimize(result);
}

void BuildSelectResult(const Tools::Log::Result& result) {
  Por::Construction::UnitPtr unit;
  Tools::Log::WriteSelectResult(unit, result, Por::GetDefaultUnitFactory());
}

// A nil unit of the host's kind with `count` traits, each of its own name and holding its number.
Por::Construction::UnitPtr WithDistinctTraits(uint32_t count) {
  Por::Construction::UnitFactory& factory = Testing::LendingUnitFactory();
  Por::Construction::UnitPtr unit = factory.CreateNil();
  // The zero-padded names have one width, so their text order is their number order: t00000000,
  // t00000001 and so on. Two calls with the same count build separate units with the same traits,
  // which the equality row relies on.
  for (uint32_t number = 0; number < count; ++number) {
    char name[16];
    std::snprintf(name, sizeof name, "t%08u", number);
    Por::Util::AddTrait(*unit, Por::Name(std::string(name)), factory.Create(number), factory);
  }
  return unit;
}

// A nil unit of the host's kind with `count` traits of one name, added from the greatest value down, so that each
// is the least so far.
Por::Construction::UnitPtr WithDescendingTraits(uint32_t count) {
  Por::Construction::UnitFactory& factory = Testing::LendingUnitFactory();
  Por::Construction::UnitPtr unit = factory.CreateNil();
  // A count of 3 adds 3, 2 and 1. The loop ends before 0, so the unsigned value does not wrap.
  for (uint32_t value = count; value > 0; --value)
    Por::Util::AddTrait(*unit, "x", factory.Create(value), factory);
  return unit;
}

// The object model's growth rows: each works on four times what its yardstick works on, in memory and in units of
// a host's kind.

// A nil unit of the host's kind with `count` traits of one name, holding the numbers below 8 in turn from `first` on.
Por::Construction::UnitPtr WithRepeatedTraits(uint32_t count, uint32_t first) {
  Por::Construction::UnitFactory& factory = Testing::LendingUnitFactory();
  Por::Construction::UnitPtr unit = factory.CreateNil();
  // Starting at 0 gives 0, 1, 2 and so on; starting at 3 gives 3, 4, 5, 6, 7, 0, 1, 2. From 8
  // traits on, both hold the same set of values in a different order. With 16,000 traits each
  // value occurs 2,000 times.
  for (uint32_t number = 0; number < count; ++number)
    Por::Util::AddTrait(*unit, "x", factory.Create((first + number) % 8), factory);
  return unit;
}

// Two units of the host's kind that repeat their traits, and the in-memory copy of one, which holds each once.
struct RepeatedTraits {
  explicit RepeatedTraits(uint32_t count)
      : left(WithRepeatedTraits(count, 0)), right(WithRepeatedTraits(count, 3)),
        inMemory(Por::Util::CopyUnit(*right, Por::GetDefaultUnitFactory())) {}

  // Covers two units of the host's kind, and a mixed pair in both orders, since the side on which
  // the repeated traits stand may take a different path.
  void Compare() const {
    benchmark::DoNotOptimize(Por::Util::AreUnitsEqual(*left, *right));
    benchmark::DoNotOptimize(Por::Util::AreUnitsEqual(*left, *inMemory));
    benchmark::DoNotOptimize(Por::Util::AreUnitsEqual(*inMemory, *left));
  }

  // Members are initialized in this order, and inMemory is copied from right, so right must stay
  // declared before it.
  Por::Construction::UnitPtr left;
  Por::Construction::UnitPtr right;
  Por::Construction::UnitPtr inMemory;
};

// A chain of composites `depth` deep, each with 80 properties that hold the number and one that holds the next.
Por::Construction::UnitPtr Chain(uint32_t depth, int32_t number, Por::Construction::UnitFactory& factory) {
  // Built from the inside out, starting with the plain number, which is also the whole result for
  // a depth of 0. At 81 properties a level, 240 levels hold 19,440 properties and 60 levels hold
  // 4,860, four times fewer.
  Por::Construction::UnitPtr unit = factory.Create(number);
  for (uint32_t level = 0; level < depth; ++level) {
    Por::Construction::UnitPtr composite = factory.CreateComposite();
    for (uint32_t property = 0; property < 80; ++property) {
      char name[8];
      std::snprintf(name, sizeof name, "p%02u", property);
      Por::Util::AddProperty(*composite, Por::Name(std::string(name)), factory.Create(number), factory);
    }
    Por::Util::AddProperty(*composite, "next", std::move(unit), factory);
    // The old unit was moved into the property above, so the variable must take the new composite
    // before the next level uses it.
    unit = std::move(composite);
  }
  return unit;
}

// A source assigned to a target of the same shape in memory and to one of the host's kind.
struct DeepAssignment {
  explicit DeepAssignment(uint32_t depth)
      : source(Chain(depth, 2, Por::GetDefaultUnitFactory())), inMemory(Chain(depth, 1, Por::GetDefaultUnitFactory())),
        lent(Chain(depth, 1, Testing::LendingUnitFactory())) {}

  // The source holds 2 and the targets start with 1. The targets are not rebuilt between calls, so
  // each later call starts from what the one before left.
  void Assign() const {
    Por::Util::AssignUnit(*inMemory, *source, Por::GetDefaultUnitFactory());
    Por::Util::AssignUnit(*lent, *source, Testing::LendingUnitFactory());
  }

  Por::Construction::UnitPtr source;
  Por::Construction::UnitPtr inMemory;
  Por::Construction::UnitPtr lent;
};

} // namespace

int main(int argc, char** argv) {
  // Must come before everything else: a probe has to stay small for its measurement to mean
  // anything, and its arguments are not meant for the benchmark library.
  if (const int status = Bench::RunAsPeakProbe(argc, argv); status >= 0)
    return status;
  benchmark::Initialize(&argc, argv);

  const std::string logText = Bench::MakeLogText(60'000'000);
  // The path is taken from the running executable, so it does not depend on the working directory.
  const auto logFile = std::filesystem::read_symlink("/proc/self/exe").replace_filename("bench-service.log");
  // The stream is a temporary, so the file is flushed and closed before its path is handed on.
  std::ofstream(logFile, std::ios::binary) << logText;
  Host::SetLogFiles({logFile});

  const LogRows rows200k = Bench::MakeRows(200'000);
  const LogRows rows10k = Bench::MakeRows(10'000);
  const Tools::Log::Result result{Bench::MakeRows(100'000), 100'000};
  const std::vector<uint8_t> lines = AppendLines(rows200k);
  // These rows refer into result.Rows, so result must be declared first and not change.
  const std::vector<JsonRow> jsonRows(result.Rows.begin(), result.Rows.end());
  const Por::Construction::UnitPtr distinctMany[] = {WithDistinctTraits(64'000), WithDistinctTraits(64'000)};
  const Por::Construction::UnitPtr distinctFew[] = {WithDistinctTraits(16'000), WithDistinctTraits(16'000)};
  const Por::Construction::UnitPtr descendingMany = WithDescendingTraits(16'000);
  const Por::Construction::UnitPtr descendingFew = WithDescendingTraits(4'000);
  const Por::Construction::UnitPtr bare = Testing::LendingUnitFactory().CreateNil();
  const RepeatedTraits repeatedMany(16'000);
  const RepeatedTraits repeatedFew(4'000);
  const DeepAssignment deepMany(240);
  const DeepAssignment deepFew(60);
  // Makes a database for these two counts only; the select rows below must ask for one of them.
  Bench::SelectRoad selectRoad({200'000, 800'000});

  // The lambdas refer to main's locals, which live until the runs are over. Where the yardstick is
  // the same work on a quarter of the data, linear growth gives a ratio near 4 and quadratic
  // growth one near 16, so a bar of 6 tells them apart.
  const Comparison comparisons[] = {
      {"service-log archive of 60 MB / bare zlib and CRC", 1.05, [] { Logging::ArchiveApplicationLogs(); },
       [&] {
         DeflateAndChecksum({reinterpret_cast<const uint8_t*>(logText.data()), logText.size()});
       }},
      {"activity ZIP of 200,000 rows / bare zlib and CRC", 1.15, [&] { Answer(Logging::MakeZipFileOutput, rows200k); },
       [&] { DeflateAndChecksum(lines); }},
      {"select result of 100,000 rows / nlohmann::json", 1.5, [&] { BuildSelectResult(result); },
       [&] { BuildJson(jsonRows); }},
      {"plain answer of 100,000 rows / of 10,000 rows", 15, [&] { Answer(Logging::MakePlainOutput, result.Rows); },
       [&] { Answer(Logging::MakePlainOutput, rows10k); }},
      {"text answer of 200,000 rows / one byte vector", 5, [&] { Answer(Logging::MakeTextFileOutput, rows200k); },
       [&] { benchmark::DoNotOptimize(AppendLines(rows200k)); }},
      {"equal traits of 64,000 names / of 16,000 names", 6,
       [&] { benchmark::DoNotOptimize(Por::Util::AreUnitsEqual(*distinctMany[0], *distinctMany[1])); },
       [&] { benchmark::DoNotOptimize(Por::Util::AreUnitsEqual(*distinctFew[0], *distinctFew[1])); }},
      {"order of 16,000 unpaired traits / of 4,000 traits", 6,
       [&] { benchmark::DoNotOptimize(Por::Util::CompareUnits(*descendingMany, *bare)); },
       [&] { benchmark::DoNotOptimize(Por::Util::CompareUnits(*descendingFew, *bare)); }},
      {"equal repeated traits, 16,000 / 4,000 of one name", 6, [&] { repeatedMany.Compare(); },
       [&] { repeatedFew.Compare(); }},
      {"assignment of a chain 240 deep / 60 deep", 6, [&] { deepMany.Assign(); }, [&] { deepFew.Assign(); }},
      // The select road, as loghost runs it.
      {"loghost select of 200,000 rows / SQLite to JSON", 2.5, [&] { selectRoad.Select(200'000); },
       [&] { selectRoad.PrintWithSqlite(200'000); }},
      {"loghost select of 800,000 rows / of 200,000 rows", 4.5, [&] { selectRoad.Select(800'000); },
       [&] { selectRoad.Select(200'000); }},
  };
  // Iterates by reference because Register keeps the address of each function; a copy would be
  // gone before the runs start.
  for (const Comparison& comparison : comparisons) {
    Register(comparison.name + " (work)", comparison.work);
    Register(comparison.name + " (yardstick)", comparison.yardstick);
  }

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove(logFile);

  std::printf("\n%-50s %10s %13s %7s %6s\n", "work / yardstick", "work, ms", "yardstick, ms", "ratio", "bar");
  for (const Comparison& comparison : comparisons) {
    // Looking up a name without a median inserts 0, and the check below then leaves the row out
    // instead of dividing by zero.
    const double work = reporter.milliseconds[comparison.name + " (work)"];
    const double yardstick = reporter.milliseconds[comparison.name + " (yardstick)"];
    if (work > 0 && yardstick > 0)
      std::printf("%-50s %10.1f %13.1f %7.2f %6.2f%s\n", comparison.name.c_str(), work, yardstick, work / yardstick,
                  comparison.bar, work / yardstick > comparison.bar ? "  missed" : "");
  }

  // The select road.
  std::printf("\n%-50s %10s %6s\n", "peak memory of loghost select", "KB per row", "bar");
  for (const size_t rows : {200'000, 800'000}) {
    // Needs the Select runs to have happened; a count without any gives 0. KB here means 1,000
    // bytes.
    const double kilobytes = selectRoad.PeakBytesPerRow(rows) / 1000;
    std::printf("%-50s %10.2f %6.2f%s\n", ("of " + std::to_string(rows) + " rows").c_str(), kilobytes, 5.0,
                kilobytes > 5 ? "  missed" : "");
  }
}
