#include "core/backup/extent_allocator.h"

#include <algorithm>
#include <iterator>

#include "core/common/source_file.h"

namespace backupmedia {
namespace {

constexpr Common::SourceFile Source{"archive_cache"};

} // namespace

Extent ExtentAllocator::Allocate(uint64_t size) {
  if (holes_.empty()) {
    allocatedSize_ += size;
    return {allocatedSize_ - size, size};
  }
  auto hole = holes_.extract(holes_.begin());
  const Extent given{hole.key(), std::min(size, hole.mapped())};
  if (given.size < hole.mapped()) {
    hole.key() += given.size;
    hole.mapped() -= given.size;
    holes_.insert(std::move(hole));
  }
  return given;
}

void ExtentAllocator::Free(Extent extent) {
  const auto next = holes_.lower_bound(extent.position);
  if (next != holes_.begin()) {
    const auto previous = std::prev(next);
    const uint64_t previousEnd = previous->first + previous->second;
    Source.Check(previousEnd <= extent.position, "prev->first + prev->second <= where", 531);
    if (previousEnd == extent.position) {
      extent = {previous->first, previous->second + extent.size};
      holes_.erase(previous);
    }
  }
  if (next != holes_.end()) {
    Source.Check(extent.End() <= next->first, "where + size <= next->first", 542);
    if (extent.End() == next->first) {
      extent.size += next->second;
      holes_.erase(next);
    }
  }
  if (extent.End() == allocatedSize_)
    allocatedSize_ = extent.position;
  else
    holes_.emplace(extent.position, extent.size);
}

} // namespace backupmedia
