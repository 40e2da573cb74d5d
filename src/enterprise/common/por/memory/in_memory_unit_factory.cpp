/*
 * Makes units, traits and properties that live in memory. The Create overloads go to MakeUnit,
 * which picks a holder by the value's type and builds an Object with that holder inside; nil,
 * arrays and composites are picked by a tag, as they start without a value. A failed error is
 * first detached from the caller's. GetDefaultUnitFactory hands out one shared factory.
 */
#include "enterprise/common/por/memory/in_memory_unit_factory.h"

#include <utility>

#include "core/common/unix/mutex.h"
#include "core/common/unix/recursive_semaphore_lock.h"
#include "enterprise/common/por/memory/array_value_holder.h"
#include "enterprise/common/por/memory/composite_value_holder.h"
#include "enterprise/common/por/memory/object.h"
#include "enterprise/common/por/memory/property_holder.h"
#include "enterprise/common/por/memory/trait_holder.h"
#include "enterprise/common/por/memory/value_holders.h"

namespace Por {
namespace Construction {
namespace {

// Maps a stored type or a tag to the one holder that implements its value interface. A new kind of
// value needs its holder added here.
template <typename T>
using HolderOf = Por::Detail::SelectForKind<T, NilValueHolder, ScalarValueHolder<T>, ComplexValueHolder<T>,
                                            ArrayValueHolder, CompositeValueHolder>;

// T is deduced from the parameter of the calling overload, so that overload alone decides the type
// stored.
template <StoredType T>
UnitPtr MakeUnit(const T& value) {
  return std::make_unique<Object<HolderOf<T>>>(value);
}

// The tag cannot be deduced and must be named by the caller.
template <typename Tag>
UnitPtr MakeUnit() {
  return std::make_unique<Object<HolderOf<Tag>>>();
}

// A copy by way of the byte form, which shares no record with the original.
Common::Error Detach(const Common::Error& error) {
  uint32_t length = 0;
  // Has to be a statement of its own: it also sets the length, which the next call reads.
  const auto bytes = Common::Error::Serialize(error, length);
  return Common::Error::Deserialize(bytes.get(), length);
}

} // namespace

UnitPtr InMemoryUnitFactory::CreateNil() { return MakeUnit<NilTag>(); }
UnitPtr InMemoryUnitFactory::Create(bool value) { return MakeUnit(value); }
// The exact type is kept: 5 as uint8_t and 5 as int64_t give units with different holders, and
// neither is widened.
UnitPtr InMemoryUnitFactory::Create(uint8_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(int8_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(uint16_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(int16_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(uint32_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(int32_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(uint64_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(int64_t value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(double value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(const Blob& value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(const Common::Guid& value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(const std::u16string& value) { return MakeUnit(value); }
UnitPtr InMemoryUnitFactory::Create(const Common::Error& value) {
  // Only a failed error goes through the byte form; any other is copied directly.
  return MakeUnit(value.Failed() ? Detach(value) : value);
}
UnitPtr InMemoryUnitFactory::CreateArray() { return MakeUnit<ArrayTag>(); }
UnitPtr InMemoryUnitFactory::CreateComposite() { return MakeUnit<CompositeTag>(); }

TraitPtr InMemoryUnitFactory::CreateTrait(const Name& name, UnitPtr&& unit) {
  return std::make_unique<TraitHolder>(name, std::move(unit));
}

// A null unit is refused by the holder's constructor. If the allocation fails, the unit has not
// been moved from yet and stays with the caller.
PropertyPtr InMemoryUnitFactory::CreateProperty(const Name& name, UnitPtr&& unit) {
  return std::make_unique<PropertyHolder>(name, std::move(unit));
}

std::unique_ptr<UnitFactory> CreateInMemoryUnitFactory() { return std::make_unique<InMemoryUnitFactory>(); }

} // namespace Construction

namespace {

// Initialized at compile time, so static initializers elsewhere may already ask for the default
// factory.
constinit RecursiveSemaphoreLock DefaultFactoryLock;
const RecursiveSemaphoreLock::Teardown DefaultFactoryLockTeardown{DefaultFactoryLock};

} // namespace

// The first call makes the factory, and later calls return the same one. The lock covers only its
// creation and lookup, not the use of the reference.
Construction::UnitFactory& GetDefaultUnitFactory() {
  const Common::ScopedLock lock(DefaultFactoryLock);
  static const auto factory = Construction::CreateInMemoryUnitFactory();
  return *factory;
}

} // namespace Por
