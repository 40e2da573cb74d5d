/*
 * Produces log text and log rows from a pseudo-random generator with a fixed seed. Both functions
 * start a generator of their own, so a result depends only on the size asked for and not on
 * earlier calls. Within a call each draw advances the shared state, so adding, dropping or
 * reordering draws changes all the data after it.
 */
#include "bench/sample_logs.h"

#include <cstdio>
#include <random>
#include <string_view>

#include "core/common/text_encoding.h"

namespace Bench {
namespace {

// '#' stands for a number, '@' for a path and '$' for a checksum.
constexpr std::string_view Patterns[] = {
    "Reading @ (# bytes)",
    "Stored chunk $ of @ at offset #",
    "Snapshot # of volume /dev/vg0/data# was created in # ms",
    "Skipping @: unchanged since the last backup",
    "Could not open @: the file is locked by process #; retry # follows",
    "Uploaded # of # blocks to the vault, # KiB/s",
    "Checksum $ of slice # verified",
    "Connection # to storage node 10.0.#.# was reset, reconnecting",
    "Applying the retention rule: # slices are older than # days",
    "Überprüfung von @ abgeschlossen, # Einträge",
};
constexpr std::string_view Words[] = {"home", "var",    "projects", "invoices", "2025",   "mail",  "archive", "images",
                                      "src",  "shared", "reports",  "draft",    "backup", "notes", "db",      "cache"};
constexpr std::string_view Extensions[] = {".pdf", ".txt", ".db", ".jpg", ".odt", ".log"};

class Generator {
public:
  // The bound must not be 0. The engine's sequence is laid down by the C++ standard, while that of
  // the standard distributions is not, hence the plain remainder.
  uint64_t Below(uint64_t bound) { return random_() % bound; }

  std::string Message() {
    std::string text;
    for (const char c : Pick(Patterns)) {
      if (c == '#') {
        // Drawing the bit count first, from 2 to 25, spreads the numbers over many lengths: from 0
        // to 3 at one end, up to 33,554,431 at the other.
        const uint64_t bits = 2 + Below(24);
        text += std::to_string(Below(uint64_t{1} << bits));
      } else if (c == '@') {
        // Two to five words, the last of which gets the number and the extension, as in
        // /home/mail417.pdf.
        for (uint64_t depth = 2 + Below(4); depth > 0; --depth)
          text.append("/").append(Pick(Words));
        text += std::to_string(Below(1000));
        text += Pick(Extensions);
      } else if (c == '$') {
        for (int digit = 0; digit < 16; ++digit)
          text += "0123456789abcdef"[Below(16)];
      } else {
        text += c;
      }
    }
    return text;
  }

private:
  template <size_t Size>
  std::string_view Pick(const std::string_view (&choices)[Size]) {
    return choices[Below(Size)];
  }

  std::mt19937_64 random_{1};
};

} // namespace

std::string MakeLogText(size_t bytes) {
  Generator generator;
  std::string text;
  // Time moves on by 0 to 39 ms a line. A value of 3,725,042 prints as 01:02:05.042, and hours
  // wrap after 24.
  for (uint64_t ms = 0; text.size() < bytes; ms += generator.Below(40)) {
    char prefix[64];
    const uint64_t thread = 4100 + generator.Below(12);
    std::snprintf(prefix, sizeof prefix, "2026-03-14T%02lu:%02lu:%02lu.%03lu [%lu] %s ", ms / 3600000 % 24,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000, thread, generator.Below(20) == 0 ? "WARN" : "INFO");
    text.append(prefix).append(generator.Message()).append("\n");
  }
  // The loop stops at or past the size, so the last line may be cut short.
  text.resize(bytes);
  return text;
}

// A smaller count gives the first rows of a larger one, since each call repeats the same draws.
LogViewManagement::LogRows MakeRows(size_t count) {
  Generator generator;
  LogViewManagement::LogRow row;
  for (Common::Guid* guid :
       {&row.TaskID, &row.JobID, &row.PolicyID, &row.InstanceID, &row.MachineID, &row.ActivityType})
    guid->Data1 = static_cast<uint32_t>(generator.Below(UINT32_MAX));
  row.TaskName = u"Nightly backup of the file server";
  row.TaskOwner = u"root";
  row.PolicyName = u"Servers, daily";
  row.InstanceName = u"/dev/vg0/data";
  row.MachineName = u"files-01.example.org";
  row.Category = u"Backup";
  row.ActivityName = u"Backing up";
  row.Time = 1'773'446'400'000;

  LogViewManagement::LogRows rows;
  // One row is changed and copied in each round. Its time never goes back, so sorting by time,
  // with ties in insertion order, keeps the order of the rows.
  while (rows.size() < count) {
    row.Code = static_cast<uint32_t>(generator.Below(500));
    row.Severity = 1U << generator.Below(3);
    row.Message = Common::FromUtf8(generator.Message());
    row.Time += static_cast<int64_t>(generator.Below(40));
    rows.push_back(row);
  }
  return rows;
}

} // namespace Bench
