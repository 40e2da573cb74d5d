#pragma once

// How the host learns of a module's plain-object types. The order of the operations is fixed.

#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/por/plain/plain_type_registry.h"

namespace Por {

class TypeRegistrar : Common::NonCopyable {
public:
  virtual ~TypeRegistrar() = default;

  // The name is UTF-8. The creator is code of the module, so the host drops it before unloading.
  virtual void DeclareType(const std::string& name, PlainTypeCreator creator) = 0;
};

class TypeDeclarationAddon : Common::NonCopyable {
public:
  virtual ~TypeDeclarationAddon() = default;

  // What the registrar throws passes through.
  virtual Common::Error DeclareTypes(TypeRegistrar& registrar) = 0;
  virtual std::string GetText() const = 0;
};

} // namespace Por
