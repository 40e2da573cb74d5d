#pragma once

#include <cstdint>
#include <string>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/construction.h"

namespace Por::Util {

// Turns a flat sequence of calls into a tree. One End closes each property, each trait, each array element and,
// last, the root:
//
//   Composite, Property("Ids"), Array, DWord(1), End, DWord(2), End, End, End, Result
//
// Shared with the host: the order of the operations is fixed. One thread at a time; failures are thrown.
class UnitBuilder : Common::NonCopyable {
public:
  virtual ~UnitBuilder() = default;

  // Each gives the open level its value or, within an array, opens an element.
  virtual void Nil() = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Byte(uint8_t value) = 0;
  virtual void SByte(int8_t value) = 0;
  virtual void Word(uint16_t value) = 0;
  virtual void SWord(int16_t value) = 0;
  virtual void DWord(uint32_t value) = 0;
  virtual void SDWord(int32_t value) = 0;
  virtual void QWord(uint64_t value) = 0;
  virtual void SQWord(int64_t value) = 0;
  virtual void Double(double value) = 0;
  virtual void Blob(const Por::Blob& value) = 0;
  virtual void Guid(const Common::Guid& value) = 0;
  virtual void String(const std::u16string& value) = 0;
  virtual void Error(const Common::Error& value) = 0;
  virtual void Array() = 0;
  virtual void Composite() = 0;

  // Each opens a level whose value comes next.
  virtual void Property(const Name& name) = 0;
  virtual void Trait(const Name& name) = 0;

  virtual void End() = 0;

  // Hands over the root that was closed last; null when there is none. The builder may then be used again.
  virtual Construction::UnitPtr Result() = 0;
};

} // namespace Por::Util
