/*
 * Turns a fuzzer's bytes into a tree of units, with one data provider deciding the kinds, values
 * and edits. Next creates a unit and passes it to Decorate, which calls Next again for a trait or
 * child, so the two recurse together and count the depth between them. The draws share one input,
 * so changing their order changes what a saved input means.
 */
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <span>
#include <string>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/utils.h"

namespace Fuzzing {

// Reads any bytes as a unit tree. Names and texts come mostly from the words that the code under test looks for.
class UnitDecoder {
public:
  using UnitPtr = Por::Construction::UnitPtr;

  UnitDecoder(const uint8_t* data, size_t size, std::span<const char* const> words)
      : input_(data, size), words_(words) {}

  UnitPtr Next(unsigned depth = 0) {
    // The sequence runs from 0 to KindCount - 1, just like the inclusive range of the draw, so a
    // drawn kind has a match.
    UnitPtr unit = Create(input_.ConsumeIntegralInRange<uint32_t>(0, Por::KindCount - 1),
                          std::make_integer_sequence<uint32_t, Por::KindCount>{});
    Decorate(*unit, depth);
    return unit;
  }

  // Adds traits and, to a container, children; or changes those of a property that is there. Starting from a valid
  // tree, short inputs so reach the code behind the first checks.
  void Decorate(Por::Construction::Unit& unit, unsigned depth = 0) {
    // End must stay first: a provider that has run out returns the lowest value of a range, and
    // that ends the loop.
    enum Step { End, AddTrait, RemoveTrait, AddChild, ChangeChild, RemoveChild };
    while (depth < MaxDepth) {
      const int step = input_.ConsumeIntegralInRange<int>(End, RemoveChild);
      if (step == End)
        return;
      // Drawn even where it goes unused: on a unit that is not composite, the three child steps
      // all append an element. ChangeChild with a name that is not there adds the property
      // instead.
      const Por::Name name(Word());
      if (step == AddTrait)
        Por::Util::AddTrait(unit, name, Next(depth + 1), factory_);
      else if (step == RemoveTrait)
        Por::Util::RemoveTrait(unit, name);
      else if (!Por::Util::IsComposite(unit))
        Por::AppendArrayElement(unit, Next(depth + 1));
      else if (step == RemoveChild)
        Por::Util::DeleteProperty(unit, name);
      else if (auto* property = step == ChangeChild ? Por::Util::GetProperty(unit, name) : nullptr)
        Decorate(property->unit(), depth + 1);
      else
        Por::Util::AddProperty(unit, name, Next(depth + 1), factory_);
    }
  }

private:
  // Bounds the recursion: a unit at this depth gets neither traits nor children.
  static constexpr unsigned MaxDepth = 24;

  // One index past the list stands for free text of up to 16 bytes: with three words, 0 to 2 pick
  // a word and 3 picks free text.
  std::string Word() {
    const auto index = input_.ConsumeIntegralInRange<size_t>(0, words_.size());
    return index < words_.size() ? words_[index] : input_.ConsumeRandomLengthString(16);
  }

  // Turns the run-time kind into a type: the one matching number creates a default value, whose
  // type selects the overload below.
  template <uint32_t... Kinds>
  UnitPtr Create(uint32_t kind, std::integer_sequence<uint32_t, Kinds...>) {
    UnitPtr unit;
    ((kind == Kinds ? void(unit = Create(Por::TypeOfKind<Kinds>{})) : void()), ...);
    return unit;
  }

  UnitPtr Create(Por::NilTag) { return factory_.CreateNil(); }
  UnitPtr Create(Por::ArrayTag) { return factory_.CreateArray(); }
  UnitPtr Create(Por::CompositeTag) { return factory_.CreateComposite(); }
  // Kept apart from the template, since a raw byte other than 0 or 1 is no valid bool.
  UnitPtr Create(bool) { return factory_.Create(input_.ConsumeBool()); }
  UnitPtr Create(const std::u16string&) { return factory_.Create(Common::FromUtf8(Word())); }
  UnitPtr Create(const Por::Blob&) {
    return factory_.Create(input_.ConsumeBytes<uint8_t>(input_.ConsumeIntegral<uint8_t>()));
  }
  UnitPtr Create(const Common::Error&) {
    return factory_.Create(Common::Error(input_.ConsumeIntegral<uint8_t>(), LineTag{}));
  }

  // Takes the types that have no overload of their own. If the input runs short, the remaining
  // bytes keep the default value.
  template <typename Plain>
  UnitPtr Create(Plain value) {
    input_.ConsumeData(&value, sizeof value);
    return factory_.Create(value);
  }

  FuzzedDataProvider input_;
  // Only a view, so the word list must outlive the decoder.
  std::span<const char* const> words_;
  Por::Construction::UnitFactory& factory_ = Por::GetDefaultUnitFactory();
};

} // namespace Fuzzing
