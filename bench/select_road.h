#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include "core/common/non_copyable.h"

namespace Bench {

// When the arguments ask for it, runs the program that follows "--peak-of" with its standard output on /dev/null,
// prints the most memory that it held, in KB, and returns the exit status for main. Otherwise -1.
//
// A program that this process spawned would report at least this process's own peak, since it starts in this
// process's memory. Spawned from a new and small copy of this program, it reports its own.
int RunAsPeakProbe(int argc, char** argv);

// The whole road of `loghost select`, from the log database to the printed text, over databases of sample rows
// that it makes in a directory of its own and removes with it.
class SelectRoad : Common::NonCopyable {
public:
  // Databases of each of these numbers of rows.
  SelectRoad(std::initializer_list<size_t> rowCounts);
  ~SelectRoad();

  // loghost prints every row of the database of that many rows, to /dev/null.
  void Select(size_t rows);

  // What a client that reads the same rows through SQLite and prints the same JSON text, line by line, does.
  void PrintWithSqlite(size_t rows) const;

  // The most that a run of Select held in memory, divided by its rows.
  double PeakBytesPerRow(size_t rows) const;

private:
  std::filesystem::path Database(size_t rows) const;

  std::filesystem::path directory_;
  std::map<size_t, long> peakKilobytes_;
};

} // namespace Bench
