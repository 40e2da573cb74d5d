#pragma once

#include <type_traits>

#include "enterprise/common/por/plain/plain_object.h"
#include "enterprise/common/por/plain/plain_type_registry.h"
#include "enterprise/common/por/util/static_instance.h"

namespace Por {

// What all plain types have in common, derived from a class name and a list of fields:
//
//   class Note : public Por::PlainType<Note> {
//   public:
//     using PlainType::PlainType;
//     static constexpr char16_t ClassName[] = u"Demo::Note";
//     static inline const Por::Field<std::u16string> Text{"Text"};
//
//     static Builder DeclareClass(Builder builder) { return Declare(builder, Text); }
//     void SetText(const std::u16string& text) { Set(Text, text); }
//   };
//
// A type that extends another names it as Base. One that adds no field needs no DeclareClass.
template <typename Derived, typename Base = BaseObject>
class PlainType : public Base {
public:
  using Builder = Util::UnitBuilderHandle;

  // A new object: every field has its default value and a nil mark.
  explicit PlainType(Construction::UnitFactory& factory, ErrorHandler* handler = nullptr)
      : PlainType(PlainObjectData(Build(factory), &factory, handler)) {}

  // Sees an existing unit as this type, without checking it.
  explicit PlainType(const PlainObjectData& data) : Base(data) { this->SetDefaultValueProvider(Declaration); }

  static Builder DeclareClass(Builder builder) { return Declare(std::move(builder)); }

  // The unit of a new object, made once. Any thread.
  static const View::Unit& Declaration() {
    static constinit Util::StaticInstance<Construction::Unit> instance{
        [](Construction::UnitPtr& unit) { unit = Build(GetDefaultUnitFactory()); }};
    return *instance.Get();
  }

  const View::Unit& DefaultValue() const override { return Declaration(); }

  static void Register() { RegisterPlainType(Derived::ClassName, Derived::DeclareClass); }

protected:
  // Writes the base's declaration, a trait "Is" with the class name, and the fields.
  template <typename... Types>
  static Builder Declare(Builder builder, const Field<Types>&... fields) {
    if constexpr (!std::is_same_v<Base, BaseObject>)
      Base::DeclareClass(builder);
    builder.Trait("Is").String(Derived::ClassName).End();
    (DeclareField(builder, fields), ...);
    return builder;
  }

private:
  static Construction::UnitPtr Build(Construction::UnitFactory& factory) {
    return Derived::DeclareClass(Util::MakeUnitBuilder(factory).Composite()).End().Result();
  }

  template <typename T>
  static void DeclareField(const Builder& builder, const Field<T>& field) {
    builder.Property(field.name);
    if constexpr (std::is_same_v<T, AnyUnit>)
      builder.Nil();
    else
      Util::PassValue(builder, T{});
    builder.Trait(NilMark).Nil().End();
    if (field.role == FieldRole::PrimaryKey)
      builder.Trait("PrimaryKey").Nil().End();
    builder.End();
  }
};

} // namespace Por
