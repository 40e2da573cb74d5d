/*
 * Keeps one map from class name to creator, built on first use so that static initializers can
 * register in whatever order they run.
 */
#include "enterprise/common/por/plain/plain_type_registry.h"

namespace Por {
namespace {

struct ConstructionDynamicContext : Common::NonCopyable {
  static ConstructionDynamicContext& Instance() {
    static ConstructionDynamicContext instance;
    return instance;
  }

  PlainTypes types;
};

} // namespace

void RegisterPlainType(const std::u16string& name, PlainTypeCreator creator) {
  ConstructionDynamicContext::Instance().types[name] = creator;
}

// Returns a copy, which later registrations do not change.
PlainTypes GetRegisteredPlainTypes() { return ConstructionDynamicContext::Instance().types; }

} // namespace Por
