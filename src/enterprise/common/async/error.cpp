/*
 * Makes the cancelled and described errors afresh on each call, and the not-completed one once, on
 * first use, from text looked up at load, sharing it through an atomic pointer.
 */
#include "enterprise/common/async/error.h"

#include <memory>

#include "core/common/localized_text.h"

namespace Async {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/async/error"};

// These are the module's first text lookups, so loading it subscribes to the host's language events.
ErrorDescriptor NotCompletedDescriptor(Errors::NotCompleted, JobNotCompletedKey);
const ErrorDescriptor CancelledDescriptor(Errors::Cancelled, JobCancelledKey);

} // namespace

struct ErrorDescriptor::Published {
  Common::Error value;
};

ErrorDescriptor::ErrorDescriptor(uint32_t code, Common::MessageKey key)
    : code_(code), text_(Common::GetLocalizedText(key)) {}

// The pointer is null if Get never ran; otherwise this ends the references that Get handed out.
ErrorDescriptor::~ErrorDescriptor() { delete error_.load(); }

const Common::Error& ErrorDescriptor::Get() {
  ErrorDescriptor& descriptor = NotCompletedDescriptor;
  Published* published = descriptor.error_;
  if (!published) {
    const LineTag tag = Source.Tag("Get", 41);
    auto created = std::make_unique<Published>();
    created->value = descriptor.text_ ? Common::Error(descriptor.code_, descriptor.text_, tag)
                                      : Common::Error(descriptor.code_, tag);
    // Threads may race to here. A failed exchange loads the winner's pointer into `published`, and
    // the loser's own object is freed at the end of the block, so both return the same error.
    if (descriptor.error_.compare_exchange_strong(published, created.get()))
      published = created.release();
  }
  return published->value;
}

Common::Error MakeCancelledError(LineTag tag) { return {Errors::Cancelled, JobCancelledKey, tag}; }

Common::Error MakeDescriptionError(const Description& description) {
  return {Errors::Described, description.text, description.tag};
}

} // namespace Async
