#pragma once

#include "enterprise/common/por/construction.h"
#include "enterprise/common/por/memory/small_objects.h"
#include "enterprise/common/por/memory/traits_holder.h"

namespace Por {

// A unit in memory. Value and traits lie in the unit's own block; the holder is the value interface of every layer.
template <typename Holder>
class Object final : public Construction::Unit, public Detail::SmallObject<Object<Holder>> {
public:
  template <typename... Value>
  explicit Object(const Value&... value) : holder_(value...) {}

  void Accept(View::UnitReader& reader) const override { reader.Visit(holder_); }
  void Accept(Modification::UnitWriter& writer) override { writer.Visit(holder_); }
  void Accept(Construction::UnitBuilder& builder) override { builder.Visit(holder_); }

  const View::Traits& traits() const override { return traits_; }
  Construction::Traits& traits() override { return traits_; }

private:
  Holder holder_;
  TraitsHolder traits_;
};

} // namespace Por
