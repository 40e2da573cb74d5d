#pragma once

#include <string>
#include <vector>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/view.h"

namespace Por {
namespace Util {

class PathConsumer : Common::NonCopyable {
public:
  virtual ~PathConsumer() = default;

  // True stops the enumeration.
  virtual bool Consume(const std::u16string& path) = 0;
};

} // namespace Util

// Reports the path of each unit below `start` that has a trait of this name: depth first, a unit before its children,
// and those before its traits. Refuses to go deeper than MaxNesting.
void EnumerateTraitPaths(const View::Unit& start, const Name& trait, Util::PathConsumer& consumer,
                         bool intoTraitValues);

// Appends the paths.
void EnumerateTraitPaths(const View::Unit& start, const Name& trait, std::vector<std::u16string>& paths,
                         bool intoTraitValues);

// Reports only the units whose trait holds this text.
void EnumerateTraitPaths(const View::Unit& start, const Name& trait, const std::u16string& value,
                         Util::PathConsumer& consumer, bool intoTraitValues);

} // namespace Por
