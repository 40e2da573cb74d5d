#include "enterprise/common/por/util/compare_errors.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/common/error_parameters.h"
#include "enterprise/common/por/util/three_way.h"

namespace Por::Util {
namespace {

using Common::ErrorRecord;
using Detail::ThreeWay;

// Of two things that may be absent, and one of which is, the absent one orders first.
int32_t ComparePresence(const void* left, const void* right) { return ThreeWay(left != nullptr, right != nullptr); }

// By length, then by the bytes as they lie in memory.
int32_t CompareWideTexts(std::u16string_view left, std::u16string_view right) {
  if (left.size() != right.size())
    return ThreeWay(left.size(), right.size());
  return ThreeWay(std::memcmp(left.data(), right.data(), left.size() * sizeof(char16_t)), 0);
}

// By the sign of right - left, so the larger number orders first.
int32_t CompareNumbers(uint64_t left, uint64_t right) {
  const auto distance = static_cast<int64_t>(right - left);
  // This one distance is negative from either side.
  return distance == std::numeric_limits<int64_t>::min() ? -ThreeWay(left, right) : ThreeWay(distance, int64_t{0});
}

int32_t CompareErrorParam(const char* name, const ErrorRecord& left, const ErrorRecord& right) {
  const char16_t* leftWide = left.kind->GetWideStringParam(&left, name);
  const char16_t* rightWide = right.kind->GetWideStringParam(&right, name);
  if (leftWide || rightWide)
    return leftWide && rightWide ? CompareWideTexts(leftWide, rightWide) : ComparePresence(leftWide, rightWide);

  const char* leftText = left.kind->GetStringParam(&left, name);
  const char* rightText = right.kind->GetStringParam(&right, name);
  if (leftText || rightText)
    return leftText && rightText ? ThreeWay(std::strcmp(leftText, rightText), 0) : ComparePresence(leftText, rightText);

  return CompareNumbers(left.kind->GetNumberParam(&left, name), right.kind->GetNumberParam(&right, name));
}

// Only names that a comma follows count, which leaves out the closing "$module".
int32_t CompareErrorParams(const ErrorRecord& left, const ErrorRecord& right) {
  const char* leftList = left.kind->GetParamNames(&left);
  const char* rightList = right.kind->GetParamNames(&right);
  if (!leftList || !rightList)
    return ComparePresence(leftList, rightList);

  std::string_view leftNames = leftList;
  std::string_view rightNames = rightList;
  for (;;) {
    const bool leftHasMore = leftNames.find(',') != std::string_view::npos;
    const bool rightHasMore = rightNames.find(',') != std::string_view::npos;
    if (!leftHasMore || !rightHasMore)
      return ThreeWay(leftHasMore, rightHasMore);
    const std::string_view name = Common::Detail::TakeParamName(leftNames);
    if (const int32_t order = ThreeWay(name, Common::Detail::TakeParamName(rightNames)))
      return order;
    if (const int32_t order = CompareErrorParam(std::string(name).c_str(), left, right))
      return order;
  }
}

uint32_t CodeOf(const ErrorRecord* record) { return record ? record->code : 0; }

} // namespace

// Causes count before an error's own parameters: any difference in the codes decides, and failing that the deepest
// difference in the parameters. A loop, because a chain that came from outside may be of any length.
int32_t CompareErrors(const Common::Error& leftError, const Common::Error& rightError) {
  const ErrorRecord* left = leftError.Head();
  const ErrorRecord* right = rightError.Head();
  int32_t deepest = 0;
  for (; CodeOf(left) == CodeOf(right); left = left->cause, right = right->cause) {
    if (CodeOf(left) == 0)
      return deepest;
    if (const int32_t order = CompareErrorParams(*left, *right))
      deepest = order;
  }
  return ThreeWay(CodeOf(left), CodeOf(right));
}

} // namespace Por::Util
