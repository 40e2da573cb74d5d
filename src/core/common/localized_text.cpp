#include "core/common/localized_text.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "core/common/bytes.h"
#include "core/common/host_call.h"
#include "ext/resources.h"

namespace Common {
namespace {

// Null doubles as the "not loaded" flag, so the two can never be seen apart.
constinit std::atomic<const LocalizedTextTable*> CurrentTable{nullptr};

struct Unsubscriber {
  // Runs at unload, where no one is left to hear of a failure.
  ~Unsubscriber() {
    HostCall::Close([] { ResourceApi::UnsubscribeLanguageEvents(&LoadLocalizedTextTable); });
  }
};

// Texts are looked up wherever errors are made, destructors and catch blocks among them, so the call is a closed one.
// A subscription that failed is tried again at the next lookup.
void Subscribe() {
  const int savedErrno = errno;
  if (!HostCall::Close([] { ResourceApi::SubscribeLanguageEvents(&LoadLocalizedTextTable); }).Failed()) {
    static const Unsubscriber atUnload;
  }
  errno = savedErrno;
}

} // namespace

const char16_t* GetLocalizedText(MessageKey key) {
  const LocalizedTextTable* table = CurrentTable.load();
  if (!table) {
    Subscribe();
    table = CurrentTable.load();
    if (!table)
      return nullptr;
  }
  const std::byte* entry = reinterpret_cast<const std::byte*>(table) + static_cast<uint32_t>(key);
  return reinterpret_cast<const char16_t*>(entry + LoadUnaligned<uint32_t>(entry));
}

void LoadLocalizedTextTable() {
  const LocalizedTextTable* table = ndx_text_bundle_get_text();
  if (!table || table->stamp != ModuleStamp)
    std::abort();
  CurrentTable.store(table);
}

const LocalizedTextTable* CurrentLocalizedTextTable() noexcept { return CurrentTable.load(); }

} // namespace Common
