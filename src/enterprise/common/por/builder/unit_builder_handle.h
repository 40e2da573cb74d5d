#pragma once

#include <memory>
#include <string>
#include <utility>

#include "enterprise/common/por/builder/unit_builder.h"
#include "enterprise/common/por/builder/value_operations.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// A UnitBuilder whose calls chain. Copies share the builder. Shared with the host by layout.
//
//   MakeUnitBuilder(factory).Composite().Property("Count").DWord(5).End().End().Result()
class UnitBuilderHandle {
public:
  UnitBuilderHandle(std::shared_ptr<UnitBuilder> builder, Construction::UnitFactory& factory)
      : builder_(std::move(builder)), factory_(&factory) {}

  UnitBuilderHandle Nil() const { return Call(&UnitBuilder::Nil); }

  // Boolean, Byte, SByte, Word, SWord, DWord, SDWord, QWord, SQWord, Double, Blob, Guid, String and Error.
#define POR_FORWARD(kind)                                                                                              \
  UnitBuilderHandle kind(ArgumentOfKind<Kind::kind> value) const { return Call(&UnitBuilder::kind, value); }
  POR_FOR_EACH_VALUE_OPERATION(POR_FORWARD)
#undef POR_FORWARD

  UnitBuilderHandle String() const { return String(std::u16string()); }
  UnitBuilderHandle Array() const { return Call(&UnitBuilder::Array); }
  UnitBuilderHandle Composite() const { return Call(&UnitBuilder::Composite); }
  UnitBuilderHandle Property(const Name& name) const { return Call(&UnitBuilder::Property, name); }
  UnitBuilderHandle Trait(const Name& name) const { return Call(&UnitBuilder::Trait, name); }
  UnitBuilderHandle End() const { return Call(&UnitBuilder::End); }

  // Replays the unit's value and traits here. Like any other value, it is left open.
  UnitBuilderHandle Unit(const View::Unit& unit) const;

  Construction::UnitPtr Result() const { return builder_->Result(); }
  Construction::UnitFactory& Factory() const { return *factory_; }

private:
  template <typename Operation, typename... Arguments>
  UnitBuilderHandle Call(Operation operation, const Arguments&... arguments) const {
    (*builder_.*operation)(arguments...);
    return *this;
  }

  std::shared_ptr<UnitBuilder> builder_;
  Construction::UnitFactory* factory_;
};

static_assert(sizeof(UnitBuilderHandle) == 3 * sizeof(void*));

// A handle on a new UnitAccumulator. The factory must outlive it.
UnitBuilderHandle MakeUnitBuilder(Construction::UnitFactory& factory);

} // namespace Por::Util
