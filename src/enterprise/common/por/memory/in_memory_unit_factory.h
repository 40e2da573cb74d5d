#pragma once

#include <memory>

#include "enterprise/common/por/unit_factory.h"

namespace Por::Construction {

// Has no state: any thread may use it, and its units outlive it and mix with those of any other factory.
class InMemoryUnitFactory : public UnitFactory {
public:
  using UnitFactory::Create;

  UnitPtr CreateNil() override;
  UnitPtr Create(bool value) override;
  UnitPtr Create(uint8_t value) override;
  UnitPtr Create(int8_t value) override;
  UnitPtr Create(uint16_t value) override;
  UnitPtr Create(int16_t value) override;
  UnitPtr Create(uint32_t value) override;
  UnitPtr Create(int32_t value) override;
  UnitPtr Create(uint64_t value) override;
  UnitPtr Create(int64_t value) override;
  UnitPtr Create(double value) override;
  UnitPtr Create(const Blob& value) override;
  UnitPtr Create(const Common::Guid& value) override;
  UnitPtr Create(const std::u16string& value) override;
  UnitPtr Create(const Common::Error& value) override;
  UnitPtr CreateArray() override;
  UnitPtr CreateComposite() override;
  TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) override;
  PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) override;
};

std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory();

} // namespace Por::Construction
