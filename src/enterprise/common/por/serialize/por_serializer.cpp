#include "enterprise/common/por/serialize/por_serializer.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "core/common/format_message.h"
#include "core/common/text_encoding.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/memory/composite_value_holder.h"
#include "enterprise/common/por/serialize/unit_encoding.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"

namespace Por::Serialization {
namespace {

using Construction::UnitFactory;
using Construction::UnitPtr;
using ::Serialization::MetaInfo;
using ::Serialization::MetaInfoTrait;
using ::Serialization::SharedBuffer;
using std::string_view;
namespace Markers = ::Serialization::Markers;
namespace Tags = ::Serialization::Tags;

constexpr Common::SourceFile Source{"enterprise/common/por/serialize/por_serializer", 0x5E4FAE3E3F78D378};

UnitPtr CreateText(const char* utf8, UnitFactory& factory) { return factory.Create(Common::FromUtf8(utf8)); }

// What is not well-formed UTF-8 becomes U+FFFD.
Name MakeTraitName(const char* text) {
  const string_view bytes = text ? text : "";
  const bool isAscii = std::ranges::all_of(bytes, [](unsigned char byte) { return byte < 0x80; });
  return Name(isAscii ? std::string(bytes) : Common::ToUtf8(Common::FromUtf8(text)));
}

// The names and texts of the traits that a serialization attaches, each converted once for all the objects that
// carry it. A trait's texts have static lifetime, so their addresses tell them apart.
class TraitTexts : Common::NonCopyable {
public:
  const Name& NameOf(const char* name) {
    return Find(name, [&](Entry& entry) { entry.name = MakeTraitName(name); }).name;
  }

  const std::u16string& TextOf(const char* utf8) {
    return Find(utf8, [&](Entry& entry) { entry.text = Common::FromUtf8(utf8); }).text;
  }

private:
  struct Entry {
    const char* key;
    Name name;
    std::u16string text;
  };

  // A few kinds of trait come by in one serialization, so a search through them all stays short.
  template <typename Convert>
  Entry& Find(const char* key, Convert convert) {
    const auto found = std::ranges::find(entries_, key, &Entry::key);
    if (found != entries_.end())
      return *found;
    Entry& entry = entries_.emplace_back(Entry{key, Name(), {}});
    convert(entry);
    return entry;
  }

  // A deque, so that a reference stays valid while more are added.
  std::deque<Entry> entries_;
};

void ApplyMetaInfoTrait(Construction::Unit& unit, const MetaInfoTrait& trait, UnitFactory& factory, TraitTexts& texts) {
  const string_view type = trait.valueType ? trait.valueType : "";
  UnitPtr value;
  if (type == "StringValue")
    value = trait.value ? factory.Create(texts.TextOf(trait.value)) : CreateText(trait.value, factory);
  else if (type == "NilValue")
    value = factory.CreateNil();
  else
    Source.Report("false && \"Unknown trait value type!\"", 151);
  Util::AddTrait(unit, trait.name ? texts.NameOf(trait.name) : MakeTraitName(trait.name), std::move(value), factory);
}

void ApplyMetaInfo(Construction::Unit& unit, const MetaInfo& meta, UnitFactory& factory, TraitTexts& texts) {
  if (meta.version != 0)
    Util::AddTrait(unit, Markers::Version, factory.Create(meta.version), factory);
  for (const auto* traits : {meta.traits.get(), meta.extraTraits.get()}) {
    if (!traits)
      continue;
    for (const MetaInfoTrait& trait : *traits)
      ApplyMetaInfoTrait(unit, trait, factory, texts);
  }
}

// A child that is kept back, under the name that it was written with.
struct NamedAutoPtrHolder {
  Name name;
  UnitPtr unit;
};

// One open construct. It gathers the units of its children and, when it ends, hands its own to its parent.
class ProcessingNode : Common::NonCopyable {
public:
  virtual ~ProcessingNode() = default;

  virtual UnitPtr ReleaseUnit() = 0;
  virtual void Process(const MetaInfo& child, UnitPtr unit) = 0;
  virtual const MetaInfo& GetMetaInfo() const = 0;
  virtual void Finalize() = 0;

  // How many members a composite child is likely to get, and how many the last one got.
  virtual size_t MembersHint() const { return 0; }
  virtual void NoteMembers(size_t) {}
};

class SimpleNode : public ProcessingNode {
public:
  SimpleNode(ProcessingNode* parent, MetaInfo meta, UnitFactory& factory, TraitTexts& texts)
      : parent_(parent), meta_(std::move(meta)), factory_(factory), texts_(texts) {}

  UnitPtr ReleaseUnit() final { return std::move(unit_); }
  const MetaInfo& GetMetaInfo() const final { return meta_; }

  void Finalize() override {
    if (!parent_)
      return;
    if (!unit_) {
      throw Common::Error(Errors::SerializationFailed, Common::FormatMessage(NothingSerializedKey, meta_.name),
                          Source.Tag("Finalize", 214));
    }
    ApplyMetaInfo(*unit_, meta_, factory_, texts_);
    parent_->Process(meta_, std::move(unit_));
  }

protected:
  // Throws Errors::NullArgument when there is no value.
  void AddTrait(const Name& name, UnitPtr value) { Util::AddTrait(*unit_, name, std::move(value), factory_); }

  // Records in the trait which construct the unit stands for. One that was given no content is a nil.
  void MarkAs(const Name& trait) {
    if (!unit_)
      unit_ = factory_.CreateNil();
    AddTrait(trait, CreateText(meta_.name.c_str(), factory_));
  }

  [[noreturn]] void RefuseChild(const MetaInfo& child, Common::MessageKey message, uint32_t line) const {
    throw Common::Error(Errors::SerializationFailed, Common::FormatMessage(message, meta_.name, child.name),
                        Source.Tag("Process", line));
  }

  ProcessingNode* const parent_;
  const MetaInfo meta_;
  UnitPtr unit_;
  UnitFactory& factory_;
  TraitTexts& texts_;
};

// An object that is nothing but its child.
class BridgeNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo&, UnitPtr unit) override { unit_ = std::move(unit); }
};

// Members go straight into the composite. Only those that may yet turn out to be the two halves of a polymorphic
// object wait, because a property does not give its unit back.
class CompositeNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo& child, UnitPtr unit) override {
    Source.Check(unit != nullptr, "value.get()", 176);
    if (UnitPtr* waiting = FindWaitingPlace(child.name)) {
      *waiting = std::move(unit);
      return;
    }
    StartComposite();
    Set(Name(child.name), std::move(unit));
  }

  void Finalize() override {
    if (!CollapsePolymorph())
      StartComposite();
    if (parent_)
      parent_->NoteMembers(members_ ? count_ : 0);
    SimpleNode::Finalize();
  }

private:
  UnitPtr* FindWaitingPlace(string_view name) {
    if (unit_)
      return nullptr;
    if (name == Tags::ClassId && !classId_)
      return &classId_;
    return name == Tags::Object && !object_ ? &object_ : nullptr;
  }

  bool CollapsePolymorph() {
    if (!classId_ || !object_ || !AsComposite(*object_))
      return false;
    unit_ = std::move(object_);
    AddTrait(Markers::IsPolymorph, std::move(classId_));
    return true;
  }

  void StartComposite() {
    if (unit_)
      return;
    // The unit counts as started only once its value is known: a host's unit may fail to show it.
    UnitPtr composite = factory_.CreateComposite();
    members_ = &Util::GetCompositeValue(*composite);
    unit_ = std::move(composite);
    // The items of a container are mostly of one type. A host's composite grows as it will: its class may have our
    // holder's name, but never our holder's type information, which is local to this module.
    const size_t hint = parent_ ? parent_->MembersHint() : 0;
    if (hint != 0 && &typeid(*members_) == &typeid(CompositeValueHolder))
      static_cast<CompositeValueHolder*>(members_)->Reserve(hint);
    if (classId_)
      Set(Name(std::string(Tags::ClassId)), std::move(classId_));
    if (object_)
      Set(Name(std::string(Tags::Object)), std::move(object_));
  }

  void Set(const Name& name, UnitPtr unit) {
    members_->Set(factory_.CreateProperty(name, std::move(unit)));
    ++count_;
  }

  Construction::CompositeValue* members_ = nullptr; // The value of unit_.
  size_t count_ = 0;                                // Members set so far; a name set twice counts twice.
  UnitPtr classId_;
  UnitPtr object_;
};

class ContainerNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo&, UnitPtr unit) override {
    Source.Check(unit != nullptr, "value.get()", 170);
    StartArray();
    elements_->Append(std::move(unit));
  }

  void Finalize() override {
    StartArray();
    MarkAs(Markers::IsContainer);
    SimpleNode::Finalize();
  }

  size_t MembersHint() const override { return lastMembers_; }
  void NoteMembers(size_t count) override { lastMembers_ = std::min(count, MaxMembersHint); }

private:
  // Beyond this a composite grows by doubling, as it would without a hint.
  static constexpr size_t MaxMembersHint = 64;

  void StartArray() {
    if (unit_)
      return;
    UnitPtr array = factory_.CreateArray();
    elements_ = &GetArrayValue(*array);
    unit_ = std::move(array);
  }

  Construction::ArrayValue* elements_ = nullptr; // The value of unit_.
  size_t lastMembers_ = 0;
};

class SmartPtrNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo& child, UnitPtr unit) override {
    (child.name == Tags::ClassId ? classId_ : unit_) = std::move(unit);
  }

  void Finalize() override {
    MarkAs(Markers::IsReference);
    if (classId_)
      AddTrait(Markers::IsPolymorph, std::move(classId_));
    SimpleNode::Finalize();
  }

private:
  UnitPtr classId_;
};

class RawPtrNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo& child, UnitPtr unit) override {
    if (child.name == Tags::PtrMark)
      mark_ = std::move(unit);
    else if (child.name == Tags::PtrValue)
      unit_ = std::move(unit);
    else
      RefuseChild(child, UnexpectedPointerChildKey, 414);
  }

  void Finalize() override {
    MarkAs(Markers::IsReference);
    AddTrait(Tags::PtrMark, std::move(mark_));
    SimpleNode::Finalize();
  }

private:
  UnitPtr mark_;
};

class OptionalTypeNode final : public SimpleNode {
public:
  using SimpleNode::SimpleNode;

  void Process(const MetaInfo& child, UnitPtr unit) override {
    const string_view name = child.name;
    if (name == Tags::IsNull || name == Tags::IsInit)
      flag_ = {Name(child.name), std::move(unit)};
    else if (name == Tags::Value)
      unit_ = Util::HasTrait(*unit, Markers::IsOptional) ? Wrap(std::move(unit)) : std::move(unit);
    else
      RefuseChild(child, UnexpectedOptionalChildKey, 521);
  }

  void Finalize() override {
    MarkAs(Markers::IsOptional);
    AddTrait(flag_.name, std::move(flag_.unit));
    SimpleNode::Finalize();
  }

private:
  // On one unit, the flags of two optionals could not be told apart.
  UnitPtr Wrap(UnitPtr inner) {
    UnitPtr wrapper = factory_.CreateComposite();
    Util::AddProperty(*wrapper, Tags::Value, std::move(inner), factory_);
    Util::AddNilTrait(*wrapper, Markers::IsRecursive, factory_);
    return wrapper;
  }

  NamedAutoPtrHolder flag_;
};

using NodeFactory = std::unique_ptr<ProcessingNode> (*)(ProcessingNode& parent, MetaInfo meta, UnitFactory& factory,
                                                        TraitTexts& texts);

template <typename Node>
std::unique_ptr<ProcessingNode> CreateNode(ProcessingNode& parent, MetaInfo meta, UnitFactory& factory,
                                           TraitTexts& texts) {
  return std::make_unique<Node>(&parent, std::move(meta), factory, texts);
}

constexpr NodeFactory CreateContainerNode = CreateNode<ContainerNode>;
constexpr NodeFactory CreateRawPtrNode = CreateNode<RawPtrNode>;
constexpr NodeFactory CreateSmartPtrNode = CreateNode<SmartPtrNode>;
constexpr NodeFactory CreateOptionalTypeNode = CreateNode<OptionalTypeNode>;

constexpr std::pair<string_view, NodeFactory> NodeFactoryTable[] = {
    {Tags::Vector, CreateContainerNode},
    {Tags::Map, CreateContainerNode},
    {Tags::Multimap, CreateContainerNode},
    {Tags::Set, CreateContainerNode},
    {Tags::List, CreateContainerNode},
    {Tags::RawPtr, CreateRawPtrNode},
    {Tags::SharedPtr, CreateSmartPtrNode},
    {Tags::AutoPtr, CreateSmartPtrNode},
    {Tags::OptionalType, CreateOptionalTypeNode},
    {Tags::Optional, CreateOptionalTypeNode},
    {Tags::CheckedType, CreateOptionalTypeNode},
};

class PORSerializer final : public PorAwareSerializer {
public:
  PORSerializer(UnitFactory& factory, UnitPtr& result)
      : root_(nullptr, MetaInfo(""), factory, texts_), result_(result), factory_(factory) {
    RegisterInterface<PorAwareSerializer>();
  }

  Serializer& Write(const MetaInfo& meta, bool value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, uint8_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, const Common::Guid& value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, const Common::Error& value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, const std::u16string& value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, uint32_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, double value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, uint64_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, int32_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, int64_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, int16_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, uint16_t value) override { return Add(meta, value); }
  Serializer& Write(const MetaInfo& meta, const Blob& value) override { return Add(meta, value); }

  Serializer& Write(const MetaInfo& meta, const std::string& value) override {
    return Add(meta, Common::FromUtf8(value));
  }

  Serializer& Write(const MetaInfo& meta, const SharedBuffer& value) override {
    return Add(meta, Blob(value.data.get(), value.data.get() + value.size));
  }

  uint8_t* ClearBuffer(Blob& buffer) override {
    buffer.clear();
    return buffer.data();
  }

  SharedBuffer CreateSharedBuffer() override { return {std::shared_ptr<uint8_t[]>(static_cast<uint8_t*>(nullptr)), 0}; }

  MetaInfo GetCurrentMetaInfo() override { return pending_ ? *pending_ : Top().GetMetaInfo(); }

  Serializer& BeginObject(const MetaInfo& meta) override {
    if (const NodeFactory create = ::Serialization::FindByTag(NodeFactoryTable, meta.name)) {
      MaterializePending<BridgeNode>();
      nodes_.push_back(create(Top(), meta, factory_, texts_));
    } else {
      MaterializePending<CompositeNode>();
      pending_ = meta;
    }
    return *this;
  }

  Serializer& EndObject() override {
    MaterializePending<CompositeNode>();
    if (!nodes_.empty()) {
      nodes_.back()->Finalize();
      nodes_.pop_back();
    }
    if (nodes_.empty())
      result_ = root_.ReleaseUnit();
    return *this;
  }

  void SetSubjectVersion(uint64_t version) override { subjectVersion_ = version; }
  uint64_t GetSubjectVersion() override { return subjectVersion_; }

  PorAwareSerializer& WriteUnit(const MetaInfo& meta, const View::Unit* unit) override {
    UnitPtr copy = unit ? Util::CopyUnit(*unit, factory_) : factory_.CreateNil();
    if (!unit)
      Util::AddNilTrait(*copy, Markers::IsEmpty, factory_);
    return AddValueUnit(meta, std::move(copy));
  }

private:
  ProcessingNode& Top() { return nodes_.empty() ? root_ : *nodes_.back(); }

  template <typename Node>
  void MaterializePending() {
    if (!pending_)
      return;
    nodes_.push_back(CreateNode<Node>(Top(), std::move(*pending_), factory_, texts_));
    pending_.reset();
  }

  template <typename T>
  Serializer& Add(const MetaInfo& meta, const T& value) {
    return AddValueUnit(meta, factory_.Create(value));
  }

  PORSerializer& AddValueUnit(const MetaInfo& meta, UnitPtr unit) {
    ApplyMetaInfo(*unit, meta, factory_, texts_);
    if (meta.name.empty())
      MaterializePending<BridgeNode>();
    else
      MaterializePending<CompositeNode>();

    if (nodes_.empty())
      result_ = std::move(unit);
    else
      nodes_.back()->Process(meta, std::move(unit));
    return *this;
  }

  TraitTexts texts_;                                   // Before the nodes, which refer to it.
  std::vector<std::unique_ptr<ProcessingNode>> nodes_; // The innermost is the last.
  BridgeNode root_;
  // An object of an ordinary name gets its node only when its first content shows what it is.
  std::optional<MetaInfo> pending_;
  UnitPtr& result_;
  UnitFactory& factory_;
  uint64_t subjectVersion_ = 0;
};

} // namespace

std::unique_ptr<PorAwareSerializer> CreatePORSerializer(UnitFactory* factory, UnitPtr& result) {
  result.reset();
  return std::make_unique<PORSerializer>(*factory, result);
}

} // namespace Por::Serialization
