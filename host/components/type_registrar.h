#pragma once

#include <utility>
#include <vector>

#include "enterprise/common/por/type_declaration_addon.h"
#include "host/components/loaded_module.h"

namespace Host {

// The plain-object types that a module declares. Must be gone before the module is.
class TypeRegistrar final : public Por::TypeRegistrar {
public:
  using Declarations = std::vector<std::pair<std::string, Por::PlainTypeCreator>>;

  // Asks every add-on that declares types, and throws the first failure.
  explicit TypeRegistrar(const LoadedModule& module) {
    for (Por::TypeDeclarationAddon* addon : module.Offering<Por::TypeDeclarationAddon>())
      Common::ThrowIfFailed(addon->DeclareTypes(*this));
  }

  void DeclareType(const std::string& name, Por::PlainTypeCreator creator) override {
    declared_.emplace_back(name, creator);
  }

  // In the order of declaration.
  const Declarations& Declared() const { return declared_; }

private:
  Declarations declared_;
};

} // namespace Host
