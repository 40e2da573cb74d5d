#pragma once

#include <map>
#include <string>

#include "enterprise/common/por/builder/unit_builder_handle.h"

namespace Por {

// Writes a type's declaration into a builder that stands in an open composite, and returns the builder.
// The host calls it with builders of its own.
using PlainTypeCreator = Util::UnitBuilderHandle (*)(Util::UnitBuilderHandle builder);

using PlainTypes = std::map<std::u16string, PlainTypeCreator>;

// For static initializers: the registry has no lock. The last registration of a name holds.
void RegisterPlainType(const std::u16string& name, PlainTypeCreator creator);

PlainTypes GetRegisteredPlainTypes();

} // namespace Por
