#include "ext/plain_objects.h"

#include <atomic>

#include "enterprise/common/por/unit_factory.h"
#include "host/runtime/settings.h"

namespace {

std::atomic<Por::Construction::UnitFactory*> answer{nullptr};

} // namespace

namespace Host {

void SetViewUnitFactory(Por::Construction::UnitFactory* factory) { answer = factory; }

} // namespace Host

// Without a factory set, this library's own copy of the model answers, so the module meets units of classes that it
// does not know.
void GetPorViewUnitFactory(Por::Construction::UnitFactory** factory) {
  Por::Construction::UnitFactory* const chosen = answer;
  *factory = chosen ? chosen : &Por::GetDefaultUnitFactory();
}
