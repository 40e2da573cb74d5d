/*
 * Draws job ids from one atomic counter, so jobs constructed at the same time on different threads
 * still get distinct ids.
 */
#include "enterprise/common/async/base_job.h"

#include <atomic>

#include "core/common/localized_text.h"

namespace Async {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/async/base_job"};

constinit std::atomic<uint64_t> LastJobId{0};

} // namespace

BaseJob::BaseJob() : id_(++LastJobId) {}

Description BaseJob::Describe() const {
  return {Common::GetLocalizedText(BaseJobDescriptionKey), Source.Tag("Describe", 40)};
}

} // namespace Async
