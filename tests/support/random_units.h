#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error_parameters.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"
#include "tests/support/lending_units.h"

namespace Testing {

// Unit trees of every kind, with traits on traits and repeated trait names. One seed gives the same trees from any
// factory. Values and names come from small sets, so that equal and nearly equal units are common.
class RandomUnits {
public:
  enum Variety {
    Ordinary,
    // With NaNs and empty names, which equality and the order treat as exceptions.
    WithNaNAndEmptyNames,
    // Every composite has one property of each name, and every unit with anything below it one trait of each name,
    // so that only values (their kinds, array lengths, numbers and texts) tell two units apart. Where names differ,
    // the first unmatched name decides and the order is not transitive; here it must be.
    WithSharedNames,
  };

  explicit RandomUnits(uint32_t seed, Por::Construction::UnitFactory& factory = Por::GetDefaultUnitFactory(),
                       Variety variety = Ordinary)
      : random_(seed), factory_(factory), odd_(variety == WithNaNAndEmptyNames), shared_(variety == WithSharedNames) {}

  // At most `depth` levels of elements, properties and traits lie below the root.
  Por::Construction::UnitPtr Next(int depth = 3) {
    const bool container = depth > 0 && Below(2) == 0;
    const uint32_t kind = container ? Por::Kind::Array + Below(2) : Below(Por::KindCount);
    auto unit = Create(kind, std::make_integer_sequence<uint32_t, Por::KindCount>{});
    if (depth == 0)
      return unit;

    if (kind == Por::Kind::Array) {
      for (uint32_t count = Below(5); count > 0; --count)
        Por::AppendArrayElement(*unit, Next(depth - 1));
    } else if (kind == Por::Kind::Composite && shared_) {
      for (const Por::Name& name : Names())
        Por::Util::AddProperty(*unit, name, Next(depth - 1), factory_);
    } else if (kind == Por::Kind::Composite) {
      for (uint32_t count = Below(5); count > 0; --count) {
        auto child = Next(depth - 1);
        Por::Util::AddProperty(*unit, NextName(), std::move(child), factory_);
      }
    }

    if (shared_) {
      for (const Por::Name& name : Names())
        Por::Util::AddTrait(*unit, name, Next(depth - 1), factory_);
    }
    while (!shared_ && Below(3) == 0) {
      auto value = Next(depth - 1);
      Por::Util::AddTrait(*unit, NextName(), std::move(value), factory_);
    }
    return unit;
  }

private:
  uint32_t Below(size_t bound) { return static_cast<uint32_t>(random_() % bound); }

  template <typename T>
  T OneOf(std::initializer_list<T> values) {
    return values.begin()[Below(values.size())];
  }

  static const std::vector<Por::Name>& Names() {
    static const std::vector<Por::Name> names{"a", "B", "c", Por::Name(std::string("a name that owns its text"))};
    return names;
  }

  Por::Name NextName() {
    if (odd_ && Below(8) == 0)
      return "";
    return Names()[Below(Names().size())];
  }

  template <uint32_t... Kinds>
  Por::Construction::UnitPtr Create(uint32_t kind, std::integer_sequence<uint32_t, Kinds...>) {
    Por::Construction::UnitPtr unit;
    ((kind == Kinds ? void(unit = Create(Por::TypeOfKind<Kinds>{})) : void()), ...);
    return unit;
  }

  Por::Construction::UnitPtr Create(Por::NilTag) { return factory_.CreateNil(); }
  Por::Construction::UnitPtr Create(Por::ArrayTag) { return factory_.CreateArray(); }
  Por::Construction::UnitPtr Create(Por::CompositeTag) { return factory_.CreateComposite(); }

  template <Por::StoredType T>
  Por::Construction::UnitPtr Create(T value) {
    Fill(value);
    return factory_.Create(value);
  }

  template <Por::ScalarType T>
  void Fill(T& value) {
    value = OneOf<T>({T{0}, T{1}, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()});
  }
  void Fill(double& value) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    value = odd_ && Below(4) == 0
                ? NaN
                : OneOf<double>({0, 1, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()});
  }
  void Fill(Por::Blob& value) { value = OneOf<Por::Blob>({{}, {0}, {0, 0xFF}, {0x80}}); }
  void Fill(std::u16string& value) { value = OneOf<std::u16string>({u"", u"a", u"ab", u"\U0001F600 and more"}); }
  void Fill(Common::Guid& value) {
    value.Data1 = Below(2) << 31;
    value.Data4[7] = static_cast<uint8_t>(Below(2));
  }
  void Fill(Common::Error& value) {
    for (uint32_t count = Below(3); count > 0; --count) {
      const uint32_t code = 1 + Below(2);
      value = Common::TraceLevelKind.Make(code, u"Random failure", LineTag{}, Below(2)).SetCause(value);
    }
  }

  std::mt19937 random_;
  Por::Construction::UnitFactory& factory_;
  bool odd_;
  bool shared_;
};

// A model that trees are made in, and one that they are copied, built or assigned into: each pair of the in-memory
// model and lending units, for a test over TestWithParam<ModelPair>.
struct ModelPair {
  const char* name;
  Por::Construction::UnitFactory& (*source)();
  Por::Construction::UnitFactory& (*target)();
};

inline const ModelPair EachModelPair[] = {
    {"InMemory", Por::GetDefaultUnitFactory, Por::GetDefaultUnitFactory},
    {"InMemoryIntoLending", Por::GetDefaultUnitFactory, LendingUnitFactory},
    {"LendingIntoInMemory", LendingUnitFactory, Por::GetDefaultUnitFactory},
    {"Lending", LendingUnitFactory, LendingUnitFactory},
};

inline std::string NameOfModelPair(const testing::TestParamInfo<ModelPair>& info) { return info.param.name; }

#define INSTANTIATE_OVER_MODEL_PAIRS(Suite)                                                                            \
  INSTANTIATE_TEST_SUITE_P(Models, Suite, testing::ValuesIn(::Testing::EachModelPair), ::Testing::NameOfModelPair)

} // namespace Testing
