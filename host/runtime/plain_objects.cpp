#include "ext/plain_objects.h"

#include "enterprise/common/por/unit_factory.h"

// This library's own copy of the model answers, so the module meets units of classes that it does not know.
void GetPorViewUnitFactory(Por::Construction::UnitFactory** factory) { *factory = &Por::GetDefaultUnitFactory(); }
