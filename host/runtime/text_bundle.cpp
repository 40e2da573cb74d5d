#include <array>
#include <atomic>
#include <mutex>
#include <set>

#include "ext/resources.h"
#include "host/runtime/english_texts.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

constexpr bool EveryKeyHasItsText() {
  uint32_t index = 0;
  for (const MessageText& message : EnglishTexts) {
    if (message.key != Common::MessageKeyAt(index++) || message.text.empty())
      return false;
  }
  return index == Common::MessageKeyCount;
}
static_assert(EveryKeyHasItsText(), "english_texts.h must follow message_keys.def line by line");

constexpr size_t CountTextUnits() {
  size_t units = 0;
  for (const MessageText& message : EnglishTexts)
    units += message.text.size() + 1;
  return units;
}

struct Table {
  Common::LocalizedTextTable head{sizeof(Table), Common::ModuleStamp};
  std::array<uint32_t, Common::MessageKeyCount> entries{};
  std::array<char16_t, CountTextUnits()> texts{};
};

constexpr Table BuildTable() {
  Table table;
  size_t entry = 0;
  size_t unit = 0;
  for (const MessageText& message : EnglishTexts) {
    const size_t textOffset = offsetof(Table, texts) + unit * sizeof(char16_t);
    table.entries[entry++] = static_cast<uint32_t>(textOffset - static_cast<uint32_t>(message.key));
    for (const char16_t c : message.text)
      table.texts[unit++] = c;
    ++unit;
  }
  return table;
}

constexpr Table English = BuildTable();

constinit std::atomic<const Common::LocalizedTextTable*> CurrentTable{&English.head};

// Callbacks run under the lock, so none is still running when its module has unsubscribed.
struct LanguageEvents {
  std::mutex mutex;
  std::set<void (*)()> subscribers;
  bool reported = true;
  bool throwAfterUnsubscribing = false;
};

// Known to no one but this library.
struct UnsubscriptionFault {};

LanguageEvents& Events() {
  static LanguageEvents events;
  return events;
}

} // namespace

const Common::LocalizedTextTable* EnglishTextTable() { return &English.head; }

void ReportLanguage(const Common::LocalizedTextTable* table) {
  const std::scoped_lock lock(Events().mutex);
  CurrentTable = table;
  Events().reported = true;
  for (const auto callback : Events().subscribers)
    callback();
}

void WithholdLanguage() {
  const std::scoped_lock lock(Events().mutex);
  Events().reported = false;
}

size_t CountLanguageSubscribers() {
  const std::scoped_lock lock(Events().mutex);
  return Events().subscribers.size();
}

void ThrowAfterUnsubscribing(bool throws) {
  const std::scoped_lock lock(Events().mutex);
  Events().throwAfterUnsubscribing = throws;
}

} // namespace Host

void ResourceApi::SubscribeLanguageEvents(void (*callback)()) {
  Host::LanguageEvents& events = Host::Events();
  const std::scoped_lock lock(events.mutex);
  events.subscribers.insert(callback);
  if (events.reported)
    callback();
}

void ResourceApi::UnsubscribeLanguageEvents(void (*callback)()) {
  Host::LanguageEvents& events = Host::Events();
  const std::scoped_lock lock(events.mutex);
  events.subscribers.erase(callback);
  if (events.throwAfterUnsubscribing)
    throw Host::UnsubscriptionFault();
}

const Common::LocalizedTextTable* ndx_text_bundle_get_text() { return Host::CurrentTable; }
