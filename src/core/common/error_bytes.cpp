#include "core/common/error_bytes.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/dynamic_buffer.h"
#include "core/common/error_parameters.h"
#include "core/common/text_encoding.h"
#include "core/common/unix/mutex.h"

namespace Common {
namespace {

using Detail::ParamType;

constexpr uint8_t FormatVersion = 0x01;
constexpr uint8_t EndOfRecord = 0x00;
constexpr char FileEntry[] = "$file";
constexpr char FunctionEntry[] = "$func";
constexpr char LineEntry[] = "$line";

// Writes nothing more once the writer has refused something.
class RecordWriter {
public:
  explicit RecordWriter(ByteWriter& writer) : writer_(writer) {}

  bool Ok() const { return ok_; }

  template <typename T>
  void Value(T value) {
    ok_ = ok_ && writer_.Write(&value, sizeof value);
  }

  void Record(const ErrorRecord& record) {
    Value(record.code);
    Value(record.tag.value);
    std::u16string message;
    record.kind->GetMessage(&record, message);
    Text(ToUtf8(message.c_str()).c_str());

    const char* list = record.kind->GetParamNames(&record);
    for (std::string_view names = list ? list : ""; !names.empty();) {
      const std::string name(Detail::TakeParamName(names));
      if (!name.empty())
        Parameter(record, name.c_str());
    }
    if (record.tag.file)
      TextEntry(FileEntry, ParamType::String, record.tag.file);
    if (record.tag.function)
      TextEntry(FunctionEntry, ParamType::String, record.tag.function);
    if (record.tag.line != 0)
      NumberEntry(LineEntry, record.tag.line);
    Value(EndOfRecord);
  }

private:
  void Text(const char* text) { ok_ = ok_ && writer_.Write(text, std::strlen(text) + 1); }

  void TextEntry(const char* name, ParamType type, const char* text) {
    Text(name);
    Value(type);
    Text(text);
  }

  void NumberEntry(const char* name, uint64_t number) {
    Text(name);
    Value(ParamType::Number);
    Value(number);
  }

  void Parameter(const ErrorRecord& record, const char* name) {
    if (const char* text = record.kind->GetStringParam(&record, name))
      TextEntry(name, ParamType::String, text);
    else if (const char16_t* wideText = record.kind->GetWideStringParam(&record, name))
      TextEntry(name, ParamType::WideString, ToUtf8(wideText).c_str());
    else
      NumberEntry(name, record.kind->GetNumberParam(&record, name));
  }

  ByteWriter& writer_;
  bool ok_ = true;
};

// The views point into the input, where each is followed by its NUL.
struct StoredParameter {
  std::string_view name;
  ParamType type{};
  uint64_t number = 0;
  std::string_view text;
  std::u16string wideText;
};

struct StoredRecord {
  uint32_t code = 0;
  LineTag tag;
  std::u16string message;
  std::vector<StoredParameter> parameters;
};

bool ReadUtf8(ByteReader& reader, std::u16string& text) {
  std::string_view bytes;
  return reader.ReadCString(bytes) && Utf8ToUtf16(text, bytes.data(), bytes.size());
}

bool ReadValue(ByteReader& reader, StoredParameter& parameter) {
  if (!reader.Read(parameter.type))
    return false;
  switch (parameter.type) {
  case ParamType::Number:
    return reader.Read(parameter.number);
  case ParamType::String:
    return reader.ReadCString(parameter.text);
  case ParamType::WideString:
    return ReadUtf8(reader, parameter.wideText);
  }
  return false;
}

bool ReadRecord(ByteReader& reader, StoredRecord& record) {
  if (!reader.Read(record.code) || record.code == 0 || !reader.Read(record.tag.value) ||
      !ReadUtf8(reader, record.message))
    return false;
  for (;;) {
    StoredParameter entry;
    if (!reader.ReadCString(entry.name))
      return false;
    if (entry.name.empty())
      return true;
    // A comma would give the names list more positions than there are values.
    if (entry.name.find(',') != std::string_view::npos || !ReadValue(reader, entry))
      return false;

    if (entry.name == FileEntry && entry.type == ParamType::String)
      record.tag.file = entry.text.data();
    else if (entry.name == FunctionEntry && entry.type == ParamType::String)
      record.tag.function = entry.text.data();
    else if (entry.name == LineEntry && entry.type == ParamType::Number)
      record.tag.line = static_cast<uint32_t>(entry.number);
    else
      record.parameters.push_back(std::move(entry));
  }
}

// Behind the message field a generic record has a table of 32-bit offsets: the names text, then each value entry.
constexpr size_t OffsetSlot(size_t index) { return ErrorRecord::FieldOffset(1) + index * sizeof(uint32_t); }

const std::byte* AtOffsetSlot(const ErrorRecord* record, size_t index) {
  return record->Bytes() + LoadUnaligned<uint32_t>(record->Bytes() + OffsetSlot(index));
}

Error BuildGenericError(StoredRecord stored) {
  DynamicBuffer block;
  const auto markSlot = [&](size_t index) {
    StoreUnaligned(block.Data() + OffsetSlot(index), static_cast<uint32_t>(block.Size()));
  };
  const auto writeWide = [&](const std::u16string& text) {
    block.Write(text.c_str(), (text.size() + 1) * sizeof(char16_t));
  };

  block.Write(nullptr, OffsetSlot(stored.parameters.size() + 1));
  StoreUnaligned<uint64_t>(block.Data() + ErrorRecord::FieldOffset(0), block.Size());
  writeWide(stored.message);

  std::string names;
  for (const StoredParameter& parameter : stored.parameters)
    names.append(names.empty() ? "" : ",").append(parameter.name);
  markSlot(0);
  block.Write(names.c_str(), names.size() + 1);

  size_t slot = 1;
  for (const StoredParameter& parameter : stored.parameters) {
    // A wide text is handed out by pointer, so it must be aligned behind its type byte.
    if (parameter.type == ParamType::WideString && block.Size() % alignof(char16_t) == 0)
      block.Write(nullptr, 1);
    markSlot(slot++);
    block.Write(&parameter.type, sizeof parameter.type);
    if (parameter.type == ParamType::Number)
      block.Write(&parameter.number, sizeof parameter.number);
    else if (parameter.type == ParamType::String)
      block.Write(parameter.text.data(), parameter.text.size() + 1);
    else
      writeWide(parameter.wideText);
  }

  for (const char** name : {&stored.tag.file, &stored.tag.function}) {
    if (*name)
      *name = InternErrorString(*name);
  }
  ErrorRecord* record = ErrorRecord::Allocate(GenericErrorKind, stored.code, stored.tag, block.Size());
  if (!record)
    throw std::bad_alloc();
  std::memcpy(record->Bytes() + sizeof *record, block.Data() + sizeof *record, block.Size() - sizeof *record);
  return Error(record);
}

const char* GetGenericParamNames(const ErrorRecord* record) {
  return reinterpret_cast<const char*>(AtOffsetSlot(record, 0));
}

const void* FindGenericValue(const ErrorRecord* record, const char* name, ParamType type) {
  const auto position = Detail::FindParamName(GetGenericParamNames(record), name);
  if (!position)
    return nullptr;
  const std::byte* entry = AtOffsetSlot(record, *position + 1);
  return LoadUnaligned<ParamType>(entry) == type ? entry + sizeof type : nullptr;
}

uint64_t GetGenericNumberParam(const ErrorRecord* record, const char* name) {
  const void* value = FindGenericValue(record, name, ParamType::Number);
  return value ? LoadUnaligned<uint64_t>(value) : 0;
}

const char* GetGenericStringParam(const ErrorRecord* record, const char* name) {
  return static_cast<const char*>(FindGenericValue(record, name, ParamType::String));
}

const char16_t* GetGenericWideStringParam(const ErrorRecord* record, const char* name) {
  return static_cast<const char16_t*>(FindGenericValue(record, name, ParamType::WideString));
}

} // namespace

constinit const ErrorRecordKind GenericErrorKind{
    ErrorRecord::DestroyBlock, ErrorRecord::CloneBlock,   ErrorRecord::GetWideMessage, GetGenericNumberParam,
    GetGenericStringParam,     GetGenericWideStringParam, GetGenericParamNames};

const char* InternErrorString(const char* text) {
  static Mutex mutex;
  static std::set<std::string, std::less<>> strings;

  const ScopedLock lock(mutex);
  const auto found = strings.find(std::string_view(text));
  return (found != strings.end() ? found : strings.emplace(text).first)->c_str();
}

bool Error::WriteTo(ByteWriter& writer, const ErrorRecord* head) {
  RecordWriter out(writer);
  out.Value(FormatVersion);
  for (const ErrorRecord* record = head; record && out.Ok(); record = record->cause)
    out.Record(*record);
  return out.Ok();
}

std::unique_ptr<uint8_t[]> Error::Serialize(const Error& error, uint32_t& length) {
  DynamicBuffer buffer;
  WriteTo(buffer, error.head_);
  length = static_cast<uint32_t>(buffer.Size());
  return buffer.Release();
}

Error Error::Deserialize(const uint8_t* data, uint32_t length) {
  ByteReader reader({data, length});
  Error chain;
  uint8_t version = 0;
  if (!reader.Read(version) || version != FormatVersion)
    return chain;

  for (ErrorRecord** link = &chain.head_;; link = &(*link)->cause) {
    StoredRecord stored;
    if (!ReadRecord(reader, stored))
      return chain;
    *link = ErrorRecord::AddRef(BuildGenericError(std::move(stored)).head_);
  }
}

} // namespace Common
