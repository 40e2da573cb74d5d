/*
 * Turns selected rows into answers. Rows enter one at a time through Write and leave in Finish,
 * which must be called once, after the last row, because it gives the collected content away.
 * Plain and text outputs split the rows by job and deliver one answer for each job met, while the
 * zip output puts all rows into one text entry of one archive. Both file forms, and the archive of
 * application logs, end in DeliverFile, which wraps the bytes as a log with a single entry.
 */
#include "enterprise/common/logging/dml/output_format.h"

#include <map>
#include <string>
#include <utility>

#include "core/common/number_text.h"
#include "core/common/text_encoding.h"
#include "core/file/memory_file.h"
#include "enterprise/common/logging/dml/file_content.h"
#include "enterprise/common/logging/dml/log_records.h"
#include "enterprise/common/logging/dml/temporary_archive.h"
#include "enterprise/common/por/util/utils.h"

namespace Logging {
namespace {

using LogViewManagement::LogRow;
using Por::Construction::UnitFactory;
using Por::Construction::UnitPtr;

// Fixed width, so that the order of the names is that of the numbers.
Por::Name EntryKey(uint32_t index) {
  // Row 16 becomes "00000010"; unpadded, "10" would sort before "2".
  std::string digits(8, '0');
  Common::FormatHex32(digits.data(), index, 0);
  return Por::Name(std::move(digits));
}

template <typename Answer>
void Deliver(Dml::Receiver& receiver, UnitFactory& factory, const Common::Guid& activity, UnitPtr entries) {
  Answer answer(factory, nullptr);
  answer.SetActivity(activity);
  answer.SetEntries(std::move(entries));
  // The dates go out as 0. With that no mark is left, and the object's own unit serves without another copy.
  Por::ClearNilMark(answer.Branch(), ActivityLog::StartDate.name);
  Por::ClearNilMark(answer.Branch(), ActivityLog::EndDate.name);
  receiver.Receive(answer.Branch());
}

class PlainOutput final : public OutputFormat {
public:
  PlainOutput(const Common::Guid& activity, UnitFactory& factory) : activity_(activity), factory_(factory) {}

  void Write(const LogRow& row) override {
    LogEntry entry(factory_, nullptr);
    entry.SetCode(row.Code);
    entry.SetSeverity(row.Severity);
    // The row is const, so the repair of unpaired surrogates works on a copy.
    std::u16string message = row.Message;
    Common::ReplaceLoneSurrogates(message);
    entry.SetMessage(message);
    entry.SetTimestamp(row.Time);
    Por::Util::AddProperty(*entries_, EntryKey(count_++), entry.CopyWithoutNilMarks(), factory_);
  }

  void Finish(Dml::Receiver& receiver) override {
    Deliver<ActivityLog>(receiver, factory_, activity_, std::move(entries_));
  }

private:
  uint32_t count_ = 0;
  const Common::Guid activity_;
  UnitFactory& factory_;
  // Initialised from factory_, so it must stay declared after it. Finish moves it away, so no row
  // may be written afterwards.
  UnitPtr entries_ = factory_.CreateComposite();
};

// Each row is its message and CR LF, in little-endian UTF-16 without a byte-order mark.
class StreamOutput : public OutputFormat {
public:
  void Write(const LogRow& row) final {
    // The buffer is a member so that its capacity can be reused from row to row. A message of 2
    // code units becomes 4 with the line end, written as 8 bytes.
    line_.assign(row.Message).append(u"\r\n");
    Common::ReplaceLoneSurrogates(line_);
    WriteBytes(line_.data(), line_.size() * sizeof(char16_t));
  }

  void Finish(Dml::Receiver& receiver) final { DeliverFile(receiver, factory_, activity_, ReadContent()); }

protected:
  StreamOutput(const Common::Guid& activity, UnitFactory& factory) : activity_(activity), factory_(factory) {}

  virtual void WriteBytes(const void* data, size_t size) = 0;
  virtual Por::Blob ReadContent() = 0;

private:
  const Common::Guid activity_;
  UnitFactory& factory_;
  std::u16string line_;
};

class TextFileOutput final : public StreamOutput {
public:
  TextFileOutput(const Common::Guid& activity, UnitFactory& factory) : StreamOutput(activity, factory) {}

private:
  void WriteBytes(const void* data, size_t size) override {
    file_->Write(data, size);
    ThrowTakenError(*file_);
  }

  Por::Blob ReadContent() override {
    // Taking the file into a local frees it on return, before DeliverFile makes the next copy of
    // the bytes. It also means the content can be read only once.
    const std::unique_ptr<Common::MemoryFile> file = std::move(file_);
    file->Flush();
    return ReadWholeFile(*file);
  }

  std::unique_ptr<Common::MemoryFile> file_ = Common::CreateMemoryFile();
};

class ZipFileOutput final : public StreamOutput {
public:
  explicit ZipFileOutput(UnitFactory& factory) : StreamOutput(Common::Guid(), factory) {
    // Begun here and not at the first row, so a request that matches no rows still yields an
    // archive with this entry, left empty. Rows of several jobs may share the entry, hence the
    // default identifier instead of a job's.
    Common::ThrowIfFailed(archive_.BeginEntry(u"activity_log.txt"));
  }

private:
  void WriteBytes(const void* data, size_t size) override { archive_.Write(data, size); }
  Por::Blob ReadContent() override { return archive_.CloseAndReadBack(); }

  TemporaryArchive archive_;
};

// Gives the rows of each job an output of their own.
class MultiChannelOutput : public OutputFormat {
public:
  explicit MultiChannelOutput(UnitFactory& factory) : factory_(factory) {}

  void Write(const LogRow& row) final {
    // A job's first row creates an empty slot, which is filled just below. A job without rows
    // never gets one, and so gets no answer.
    std::unique_ptr<OutputFormat>& channel = channels_[row.JobID];
    if (!channel)
      channel = MakeChannel(row.JobID);
    channel->Write(row);
  }

  void Finish(Dml::Receiver& receiver) final {
    // Answers go out in the map's order of job identifiers, not in the order of the rows. If one
    // throws, those already received stay delivered.
    for (const auto& [activity, channel] : channels_)
      channel->Finish(receiver);
  }

protected:
  virtual std::unique_ptr<OutputFormat> MakeChannel(const Common::Guid& activity) = 0;

  UnitFactory& factory_;

private:
  std::map<Common::Guid, std::unique_ptr<OutputFormat>> channels_;
};

template <typename Channel>
class MultiChannelOutputOf final : public MultiChannelOutput {
public:
  using MultiChannelOutput::MultiChannelOutput;

private:
  std::unique_ptr<OutputFormat> MakeChannel(const Common::Guid& activity) override {
    return std::make_unique<Channel>(activity, factory_);
  }
};

using PlainMultiChannelOutput = MultiChannelOutputOf<PlainOutput>;
using TextFileMultiChannelOutput = MultiChannelOutputOf<TextFileOutput>;

} // namespace

std::unique_ptr<OutputFormat> MakePlainOutput(UnitFactory& factory) {
  return std::make_unique<PlainMultiChannelOutput>(factory);
}

std::unique_ptr<OutputFormat> MakeTextFileOutput(UnitFactory& factory) {
  return std::make_unique<TextFileMultiChannelOutput>(factory);
}

std::unique_ptr<OutputFormat> MakeZipFileOutput(UnitFactory& factory) {
  return std::make_unique<ZipFileOutput>(factory);
}

void DeliverFile(Dml::Receiver& receiver, UnitFactory& factory, const Common::Guid& activity, Por::Blob content) {
  // Empty content leaves this composite without entries, and the answer is still delivered.
  UnitPtr entries = factory.CreateComposite();
  // Each step copies the bytes, so each lets go of its own: no more than two copies exist at a time.
  if (!content.empty())
    Por::Util::AddProperty(*entries, EntryKey(0), factory.Create(std::exchange(content, {})), factory);
  Deliver<ActivityLogFile>(receiver, factory, activity, std::move(entries));
}

} // namespace Logging
