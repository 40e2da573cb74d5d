#pragma once

// The host's resource library and text bundle.

namespace Common {
struct LocalizedTextTable;
}

namespace ResourceApi {

// The callback runs whenever the host reports a language: on any thread, possibly before the call returns.
void SubscribeLanguageEvents(void (*callback)());
void UnsubscribeLanguageEvents(void (*callback)());

} // namespace ResourceApi

// This module's texts in the current language, or null. The host keeps a table valid after replacing it.
extern "C" const Common::LocalizedTextTable* ndx_text_bundle_get_text();
