#pragma once

#include <cstdint>
#include <string>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/construction.h"

namespace Por {
namespace Construction {

// Makes every unit, trait and property. A new unit has no traits and shares nothing with the argument.
// Shared with the host: the order of the operations is fixed, and is that of the kinds.
class UnitFactory : Common::NonCopyable {
public:
  virtual ~UnitFactory() = default;

  virtual UnitPtr CreateNil() = 0;
  virtual UnitPtr Create(bool value) = 0;
  virtual UnitPtr Create(uint8_t value) = 0;
  virtual UnitPtr Create(int8_t value) = 0;
  virtual UnitPtr Create(uint16_t value) = 0;
  virtual UnitPtr Create(int16_t value) = 0;
  virtual UnitPtr Create(uint32_t value) = 0;
  virtual UnitPtr Create(int32_t value) = 0;
  virtual UnitPtr Create(uint64_t value) = 0;
  virtual UnitPtr Create(int64_t value) = 0;
  virtual UnitPtr Create(double value) = 0;
  virtual UnitPtr Create(const Blob& value) = 0;
  virtual UnitPtr Create(const Common::Guid& value) = 0;
  virtual UnitPtr Create(const std::u16string& value) = 0;
  virtual UnitPtr Create(const Common::Error& value) = 0;
  virtual UnitPtr CreateArray() = 0;
  virtual UnitPtr CreateComposite() = 0;

  // Both take the unit over, and throw Errors::NullArgument when there is none.
  virtual TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) = 0;
  virtual PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) = 0;

  // Without these two a pointer would quietly make a boolean.
  UnitPtr Create(const char16_t* text) { return Create(std::u16string(text)); }
  UnitPtr Create(const void*) = delete;
};

} // namespace Construction

// The in-memory factory of this binary, valid from the first call until unload. Any thread.
Construction::UnitFactory& GetDefaultUnitFactory();

} // namespace Por
