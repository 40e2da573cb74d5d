/*
 * Reads typed values back out of a tree of units. A stack of frames follows the objects that the
 * caller has open. Each name that is asked for inside an open object is looked up in a table of
 * handlers, which decide whether it means a property, an array element, a trait or the parent's
 * own unit. A begin pushes the resulting frame, while a plain read just converts the unit found.
 * Array elements are handed out by a position kept in the frame, so calls must come in the order
 * in which the data was written. What does not fit is thrown as an error that carries a printout
 * of the unit, limited in size.
 */
#include "enterprise/common/por/serialize/por_deserializer.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/common/error_parameters.h"
#include "core/common/format_message.h"
#include "core/common/text_encoding.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/serialize/unit_encoding.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/common/por/walk/unit_printer.h"

namespace Por::Serialization {
namespace {

using ::Serialization::MetaInfo;
using ::Serialization::SharedBuffer;
namespace Markers = ::Serialization::Markers;
namespace Tags = ::Serialization::Tags;

constexpr Common::SourceFile Source{"enterprise/common/por/serialize/por_deserializer", 0xFFEC5F99CF86D77A};
constexpr Common::ParameterKind<const char16_t*> UnitKind{"Unit,$module"};

// A reader that skips missing members has the same unit printed for each of them.
constexpr uint64_t MaxPrintedUnits = 10'000;

// The causes of an error value count as units and as levels: each is printed on a line of its own, one step further
// in than the one before, so a long chain would cost the square of its length.
bool CausesExceed(const View::Unit& unit, uint32_t levels, uint64_t& units) {
  const View::ValueOf<Common::Error>* error = Detail::CastValue<View::Layer, Kind::Error>(unit);
  if (!error)
    return false;
  // The unit itself takes the first level, so with levels at 3 two causes fit and a third gives
  // true. The caller must pass at least 1, because 0 would wrap around at the decrement.
  for (Common::Error cause = error->Get().Cause(); cause.Failed(); cause = cause.Cause()) {
    if (--levels == 0 || units == 0)
      return true;
    --units;
  }
  return false;
}

// Whether the tree, traits and causes included, has more levels or more units than this. Looks no further than the
// limits.
bool Exceeds(const View::Unit& unit, uint32_t levels, uint64_t& units) {
  // A tree of exactly the permitted number of units still passes: the last one brings the count to
  // 0, and only a further unit is refused here. This test must also come before CausesExceed,
  // which relies on levels not being 0.
  if (levels == 0 || units == 0)
    return true;
  --units;
  if (CausesExceed(unit, levels, units))
    return true;
  // Each child gets its own copy of the level count, but all share the unit count by reference, so
  // depth is measured per branch and size over the whole tree. The level limit also bounds this
  // recursion.
  const auto below = [&](const View::Unit& child) { return Exceeds(child, levels - 1, units); };
  const auto belowNamed = [&](const auto& child) { return below(child.unit()); };
  if (ForEachTrait(unit, belowNamed))
    return true;
  if (const View::ArrayValue* array = AsArray(unit))
    return ForEachElement(*array, below);
  const View::CompositeValue* composite = AsComposite(unit);
  return composite && ForEachProperty(*composite, belowNamed);
}

// The size is checked before printing, since the tree may be of any shape. A unit beyond the
// limits is replaced by a fixed text, and the error is still made with its message.
Common::Error MakeUnitError(const std::u16string& message, const View::Unit& unit, LineTag tag) {
  uint64_t units = MaxPrintedUnits;
  const std::u16string dump = Exceeds(unit, MaxNesting, units) ? u"(too large to print)" : Util::UnitToString(unit);
  return UnitKind.Make(Errors::DeserializationFailed, message.c_str(), tag, dump.c_str());
}

// What a name resolved to.
struct DeserializationFrame {
  DeserializationFrame(const View::Unit& unit, MetaInfo meta, std::string path)
      : unit(&unit), meta(std::move(meta)), isPolymorph(Util::HasTrait(unit, Markers::IsPolymorph)),
        path(std::move(path)) {}

  const View::Unit* unit; // Never null.
  // The element that the next Item will take. It moves on in the frame on the stack, not in the
  // frames made from it.
  uint64_t itemIndex = 0;
  uint64_t itemCount = 0; // 0 unless the frame was opened as a container.
  MetaInfo meta;
  // Taken from the unit's own trait when the frame is made. It decides whether Object means this
  // same unit or a property of it.
  bool isPolymorph;
  // Set once GetCurrentMetaInfo has announced the class id, so that the next call goes on to the
  // object itself.
  bool classIdReported = false;
  std::string path; // For messages.
};
using Frame = DeserializationFrame;

// The error for a unit that is not what a name asks for.
Common::Error Misfit(const Frame& frame, Common::MessageKey message, const char* function, uint32_t line) {
  return MakeUnitError(Common::FormatMessage(message, frame.path), *frame.unit, Source.Tag(function, line));
}

// Gives the first trait of that name, or null. Returning true from the callback ends the walk.
const View::Unit* GetOneTrait(const View::Unit& unit, const Name& name) {
  const View::Unit* found = nullptr;
  ForEachTrait(unit, name, [&](const View::Trait& trait) {
    found = &trait.unit();
    return true;
  });
  return found;
}

// The marker's value is the name of the construct that was written, so a unit written as RawPtr
// does not pass for a SharedPtr although both carry IsReference.
bool IsMarkedAs(const View::Unit& unit, const Name& marker, const MetaInfo& construct) {
  return Util::HasTraitWithValue(unit, marker, Common::FromUtf8(construct.name));
}

Frame ProcessProperty(const MetaInfo& meta, Frame& parent) {
  // Something without a name was stored as its parent's own unit, with no property in between. The
  // whole frame is copied, so the parent's meta stays in place of the nameless one.
  if (meta.name.empty())
    return parent;
  const View::CompositeValue* composite = AsComposite(*parent.unit);
  if (!composite)
    throw Misfit(parent, ObjectExpectedKey, "ProcessProperty", 313);
  const View::Property* property = Util::FindProperty(*composite, Name(meta.name));
  if (!property) {
    throw MakeUnitError(Common::FormatMessage(MemberMissingKey, meta.name, parent.path), *parent.unit,
                        Source.Tag("ProcessProperty", 326));
  }
  // Inside a frame with the path "Order", the member "Size" gets the path "Order.Size". Under an
  // empty path it is just "Size", without a leading dot.
  return {property->unit(), meta, parent.path.empty() ? meta.name : parent.path + '.' + meta.name};
}

Frame ProcessContainer(const MetaInfo& meta, Frame& parent) {
  const View::ArrayValue* array = AsArray(*parent.unit);
  if (!array)
    throw Misfit(parent, ContainerExpectedKey, "ProcessContainer", 295);
  // The container is the parent's unit itself, not something below it: the serializer makes a
  // named member that holds a vector directly into an array. The count is what lets
  // GetCurrentMetaInfo announce items.
  Frame frame(*parent.unit, meta, parent.path);
  frame.itemCount = array->Size();
  return frame;
}

Frame ProcessContainerItem(const MetaInfo& meta, Frame& parent) {
  if (!AsArray(*parent.unit))
    throw Misfit(parent, ContainerExpectedKey, "ProcessContainerItem", 336);
  // The position advances before the element is looked up and converted, so an item that fails is
  // not offered again. In an array of three, the reads take 0, 1 and 2, and a fourth asks for 3
  // and throws.
  const uint64_t index = parent.itemIndex++;
  const View::Unit* element = GetArrayElement(*parent.unit, index);
  if (!element) {
    throw MakeUnitError(Common::FormatMessage(ContainerItemMissingKey, parent.path, index), *parent.unit,
                        Source.Tag("ProcessContainerItem", 350));
  }
  return {*element, meta, parent.path};
}

// For what is stored beside a unit's value rather than in it: pointer marks, class ids and the
// flags of optionals. The new frame stands on the trait's own unit.
Frame ProcessTraitValue(const Name& trait, const MetaInfo& meta, const Frame& parent) {
  const View::Unit* value = GetOneTrait(*parent.unit, trait);
  if (!value) {
    throw MakeUnitError(Common::FormatMessage(MarkerTraitMissingKey, trait.Text(), parent.path), *parent.unit,
                        Source.Tag("ProcessTraitValue", 382));
  }
  return {*value, meta, parent.path};
}

Frame ProcessIfReference(const MetaInfo& meta, Frame& parent) {
  if (!IsMarkedAs(*parent.unit, Markers::IsReference, meta))
    throw Misfit(parent, ReferenceExpectedKey, "ProcessIfReference", 366);
  return {*parent.unit, meta, parent.path};
}

Frame ProcessPtrMark(const MetaInfo& meta, Frame& parent) { return ProcessTraitValue(Tags::PtrMark, meta, parent); }

// The target of a pointer has no unit of its own below the pointer. The reference marker sits
// directly on the target's unit, so the same unit serves for both.
Frame ProcessPtrValue(const MetaInfo& meta, Frame& parent) { return {*parent.unit, meta, parent.path}; }

Frame ProcessClassId(const MetaInfo& meta, Frame& parent) {
  return ProcessTraitValue(Markers::IsPolymorph, meta, parent);
}

// When a class id and a composite object were written together, the serializer folded them into
// one unit with the id as a trait, so the object is the parent's unit. Otherwise Object is an
// ordinary property.
Frame ProcessObject(const MetaInfo& meta, Frame& parent) {
  return parent.isPolymorph ? Frame(*parent.unit, meta, parent.path) : ProcessProperty(meta, parent);
}

Frame ProcessIfOptional(const MetaInfo& meta, Frame& parent) {
  if (!IsMarkedAs(*parent.unit, Markers::IsOptional, meta))
    throw Misfit(parent, OptionalExpectedKey, "ProcessIfOptional", 424);
  return {*parent.unit, meta, parent.path};
}

// The flag's name is also the name of the trait, which sits on the optional's unit.
Frame ProcessFlag(const MetaInfo& meta, Frame& parent) { return ProcessTraitValue(Name(meta.name), meta, parent); }

// A value normally shares the unit of its optional. Where the value is itself an optional, the
// serializer put it into a composite marked IsRecursive, to keep the two flags apart, and that
// layer is taken off here.
Frame ProcessValue(const MetaInfo& meta, Frame& parent) {
  const View::Unit& unit = *parent.unit;
  const bool isWrapped = Util::HasTrait(unit, Markers::IsRecursive);
  return {isWrapped ? Util::GetRequiredProperty(unit, Tags::Value).unit() : unit, meta, parent.path};
}

using Handler = Frame (*)(const MetaInfo& meta, Frame& parent);

// The container, pointer and optional names here are the same as in the serializer's table of
// nodes. A construct added to one needs its counterpart in the other, or its name would be read as
// a plain property.
constexpr std::pair<std::string_view, Handler> HandlerTable[] = {
    {Tags::Vector, ProcessContainer},      {Tags::Map, ProcessContainer},
    {Tags::Multimap, ProcessContainer},    {Tags::Set, ProcessContainer},
    {Tags::List, ProcessContainer},        {Tags::Item, ProcessContainerItem},
    {Tags::RawPtr, ProcessIfReference},    {Tags::AutoPtr, ProcessIfReference},
    {Tags::SharedPtr, ProcessIfReference}, {Tags::PtrMark, ProcessPtrMark},
    {Tags::PtrValue, ProcessPtrValue},     {Tags::ClassId, ProcessClassId},
    {Tags::Object, ProcessObject},         {Tags::OptionalType, ProcessIfOptional},
    {Tags::Optional, ProcessIfOptional},   {Tags::CheckedType, ProcessIfOptional},
    {Tags::IsNull, ProcessFlag},           {Tags::IsInit, ProcessFlag},
    {Tags::Value, ProcessValue},
};

// The parent is not const because reading an item advances its position. Callers must therefore
// pass the frame on the stack and resolve each name once.
Frame DispatchHandler(const MetaInfo& meta, Frame& parent) {
  const Handler handler = ::Serialization::FindByTag(HandlerTable, meta.name);
  return (handler ? handler : ProcessProperty)(meta, parent);
}

class PORDeserializer final : public PorAwareDeserializer {
public:
  PORDeserializer(const View::Unit& root, uint64_t defaultVersion, Construction::UnitFactory* factory)
      : root_(root), defaultVersion_(defaultVersion), factory_(factory) {
    RegisterInterface<PorAwareDeserializer>();
  }

  // These types are stored in units as they are, so Take needs no conversion. The two overloads
  // after them have to translate.
  Deserializer& Read(const MetaInfo& meta, bool& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, uint8_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, Common::Guid& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, Common::Error& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, std::u16string& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, uint32_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, double& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, uint64_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, int32_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, int64_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, int16_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, uint16_t& value) override { return Take(meta, value); }
  Deserializer& Read(const MetaInfo& meta, Blob& value) override { return Take(meta, value); }

  Deserializer& Read(const MetaInfo& meta, std::string& value) override {
    value = Common::ToUtf8(Util::GetValue<std::u16string>(AcquireUnit(meta)));
    return *this;
  }

  Deserializer& Read(const MetaInfo& meta, SharedBuffer& value) override {
    const Blob& bytes = Util::GetValue<Blob>(AcquireUnit(meta));
    // The bytes are gathered in a local buffer, so a failed allocation leaves the caller's value
    // as it was. Empty data gives a default buffer without allocating.
    SharedBuffer buffer;
    if (!bytes.empty()) {
      buffer = {std::make_unique_for_overwrite<uint8_t[]>(bytes.size()), bytes.size()};
      std::ranges::copy(bytes, buffer.data.get());
    }
    value = std::move(buffer);
    return *this;
  }

  // Says what is to be read next: an item while some are left, then the class id, then the
  // object's own name. Asking does not consume an item, but the class id is announced just once,
  // so two calls in a row can differ.
  MetaInfo GetCurrentMetaInfo() override {
    if (frames_.empty())
      return MetaInfo("");
    Frame& frame = frames_.back();
    if (frame.itemIndex < frame.itemCount)
      return MetaInfo(Tags::Item);
    if (frame.isPolymorph && !std::exchange(frame.classIdReported, true))
      return MetaInfo(Tags::ClassId);
    return frame.meta;
  }

  Deserializer& BeginObject(const MetaInfo& meta) override {
    // The frame is complete before the vector grows, so it may be built from the last element. If
    // a handler throws, nothing is pushed and the stack still matches the open objects.
    frames_.push_back(frames_.empty() ? Frame(root_, meta, meta.name) : DispatchHandler(meta, frames_.back()));
    return *this;
  }

  Deserializer& EndObject() override {
    if (!frames_.empty())
      frames_.pop_back();
    return *this;
  }

  // Looks at the innermost open object alone; the version of an enclosing object is not inherited.
  // The serializer writes no version trait for version 0, so such an object reports the default.
  uint64_t GetSubjectVersion() override {
    const View::Unit* version = frames_.empty() ? nullptr : GetOneTrait(*frames_.back().unit, Markers::Version);
    return version ? Util::GetValueOr<uint64_t>(*version, defaultVersion_) : defaultVersion_;
  }

  PorAwareDeserializer& ReadUnit(const MetaInfo& meta, std::unique_ptr<View::Unit>& unit) override {
    unit = CopyCurrentUnit(meta);
    return *this;
  }

  PorAwareDeserializer& ReadUnit(const MetaInfo& meta, std::unique_ptr<Modification::Unit>& unit) override {
    unit = CopyCurrentUnit(meta);
    return *this;
  }

  PorAwareDeserializer& ReadUnit(const MetaInfo& meta, Construction::UnitPtr& unit) override {
    unit = CopyCurrentUnit(meta);
    return *this;
  }

  Construction::UnitFactory* GetUnitFactory() override { return factory_; }

private:
  // The reference stays good after the temporary frame is gone, because it refers to a unit in the
  // tree. With nothing open the name is not looked at.
  const View::Unit& AcquireUnit(const MetaInfo& meta) {
    return frames_.empty() ? root_ : *DispatchHandler(meta, frames_.back()).unit;
  }

  template <typename T>
  Deserializer& Take(const MetaInfo& meta, T& value) {
    value = Util::GetValue<T>(AcquireUnit(meta));
    return *this;
  }

  Construction::UnitPtr CopyCurrentUnit(const MetaInfo& meta) {
    const View::Unit& unit = AcquireUnit(meta);
    // The serializer writes a null unit as a nil with this marker. The marker tells it from a real
    // nil unit, which is copied like any other.
    if (Util::HasTrait(unit, Markers::IsEmpty))
      return nullptr;
    return Util::CopyUnit(unit, factory_ ? *factory_ : GetDefaultUnitFactory());
  }

  std::vector<Frame> frames_; // One per open object, the innermost last.
  const View::Unit& root_;
  const uint64_t defaultVersion_;
  Construction::UnitFactory* const factory_;
};

} // namespace

std::unique_ptr<PorAwareDeserializer> CreatePORDeserializer(const View::Unit& root, uint64_t defaultVersion,
                                                            Construction::UnitFactory* factory) {
  return std::make_unique<PORDeserializer>(root, defaultVersion, factory);
}

} // namespace Por::Serialization
