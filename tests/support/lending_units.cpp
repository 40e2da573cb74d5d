/*
 * Implements the unit interfaces with a tree of nodes whose arrays, composites and traits hand out
 * their items through short-lived adapters. A Node owns its value, an adapter that refers into
 * that value, and its traits; Accept passes the adapter to the visitor, and setters change the
 * value in place. Units and items of another model are deep-copied through their View layer on the
 * way in. Operations pass through Count, which can make one chosen call throw. Its counter, the
 * failing number and the traits switch are shared by the whole process, so tests that rely on them
 * must not overlap.
 */
#include "tests/support/lending_units.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "enterprise/common/por/error_codes.h"
#include "ext/plain_objects.h"
#include "tests/support/errors.h"

namespace Testing {
namespace {

using namespace Por;

std::atomic<uint64_t> calls{0};
std::atomic<uint64_t> failingCall{0};

// Every operation starts here.
void Count() {
  // fetch_add returns the old value, so the first call is number 1 and a failingCall of 0 matches
  // none. The counter moves on before the throw, so only that one call fails and a retry goes
  // through.
  const uint64_t call = calls.fetch_add(1) + 1;
  if (call == failingCall.load())
    throw SomeError(CodeOfLendingFault);
}

// UntilAValueIsSet is the armed state: the first Set turns it into Never, which lasts until
// HideLendingTraitsOnceAValueIsSet is called again.
enum class TraitsShown { Always, UntilAValueIsSet, Never };
std::atomic<TraitsShown> traitsShown{TraitsShown::Always};

// The exchange succeeds only from the armed state, so a Set while traits are shown as Always
// changes nothing.
void NoteThatAValueIsSet() {
  auto expected = TraitsShown::UntilAValueIsSet;
  traitsShown.compare_exchange_strong(expected, TraitsShown::Never);
}

// With the codes of the module's own holders, so that what a test expects of a missing element holds for both.
[[noreturn]] void ThrowMissingElement() { throw SomeError(Por::Errors::IndexOutOfRange); }
[[noreturn]] void ThrowNullItem() { throw SomeError(Por::Errors::NullArgument); }

class Node;
using NodePtr = std::unique_ptr<Node>;

// A property or a trait as it is stored.
struct Entry {
  std::string name;
  NodePtr unit;
};

using Elements = std::vector<NodePtr>;
using Entries = std::vector<Entry>;

// Arrays and composites are stored as their containers; the other kinds are stored as they are.
template <typename T>
using StoredAs = std::conditional_t<std::is_same_v<T, ArrayTag>, Elements,
                                    std::conditional_t<std::is_same_v<T, CompositeTag>, Entries, T>>;

template <typename Kinds>
struct StorageOf;
template <typename... Kinds>
struct StorageOf<std::tuple<Kinds...>> {
  using Type = std::variant<StoredAs<Kinds>...>;
};
using Storage = StorageOf<KindTypes>::Type;

NodePtr CopyOf(const View::Unit& unit);
NodePtr TakeOver(Construction::UnitPtr&& unit);

// The name of an entry, made anew for each lending.
class LentName {
public:
  void Lend(const Entry& entry) { name_ = Name(entry.name); }
  const Name& Get() const {
    Count();
    return name_;
  }

private:
  Name name_;
};

// A unit as an element, a property or a trait lends it: an adapter over the unit that lives as long as that loan.
// Its value and its traits are the unit's own, and stay where they are.
class LentUnit final : public Construction::Unit {
public:
  // Keeps a plain pointer to the Node, which its container still owns. The adapter is therefore
  // invalid once that element or entry is removed, even if the loan itself has not ended.
  void Lend(const NodePtr& node) { node_ = node.get(); }

  void Accept(View::UnitReader& reader) const override;
  const View::Traits& traits() const override;
  void Accept(Modification::UnitWriter& writer) override;
  void Accept(Construction::UnitBuilder& builder) override;
  Construction::Traits& traits() override;

private:
  Node* node_ = nullptr;
};

// A property or a trait, lent for one call.
template <typename Interface>
class LentItem : public Interface {
public:
  void Lend(const Entry& entry) {
    name_.Lend(entry);
    unit_.Lend(entry.unit);
  }
  const Name& name() const override { return name_.Get(); }
  using Interface::unit;
  // Name and unit are counted separately, so a failure can be placed between reading one and the
  // other.
  const View::Unit& unit() const override {
    Count();
    return unit_;
  }

protected:
  LentUnit& Held() { return unit_; }

private:
  LentName name_;
  LentUnit unit_;
};

using LentTrait = LentItem<View::Trait>;

// One adapter serves the View, Modification and Construction processors alike, because it
// implements the richest of the three interfaces.
class LentProperty final : public LentItem<Construction::Property> {
public:
  using LentItem::unit;
  Construction::Unit& unit() override {
    Count();
    return Held();
  }
};

// Entries sorted by name; within a name in the order of their arrival.
Entries::iterator FirstOf(Entries& entries, const Name& name) {
  // Gives the first entry whose name is not less than `name`, which is also where a missing name
  // would be inserted. The binary search needs the entries in strcmp order.
  return std::partition_point(entries.begin(), entries.end(),
                              [&](const Entry& entry) { return std::strcmp(entry.name.c_str(), name.Text()) < 0; });
}

// Together with FirstOf this bounds the entries of one name. For the names a, b, b, c, looking up
// b gives positions 1 and 3; for the missing bb both give 3, an empty range.
Entries::iterator PastLastOf(Entries& entries, const Name& name) {
  return std::partition_point(entries.begin(), entries.end(),
                              [&](const Entry& entry) { return std::strcmp(entry.name.c_str(), name.Text()) <= 0; });
}

// Lends each item through an adapter of its own. What a call lent stays until the next call on the same container
// begins, which frees it, so that an address kept past that is a use after free. A call made from inside a callback
// lends items of its own and leaves those of the calls around it alone.
template <typename Lent>
class Lender {
public:
  // One call on the container.
  class Loan {
  public:
    // Cutting loans_ to the nesting depth destroys what ended calls at this depth or deeper had
    // lent. Two calls in a row both get depth 0, so the second frees the loans of the first. A
    // call made inside a callback of the first gets depth 1 instead, and keeps slot 0.
    explicit Loan(const Lender& lender) : lender_(lender), depth_(lender.running_) {
      lender_.loans_.resize(depth_);
      lender_.loans_.emplace_back();
      ++lender_.running_;
    }
    // Lowers the depth but frees nothing: the adapters remain until the next Loan at this depth or
    // a shallower one, or until the lender is destroyed.
    ~Loan() { --lender_.running_; }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    template <typename Item>
    Lent& Lend(const Item& item) {
      // The slot is looked up by depth each time, because a nested call may grow loans_ and move
      // its slots. The adapters sit behind unique_ptr, so references already handed out survive
      // that growth.
      auto& lent = lender_.loans_[depth_].emplace_back(std::make_unique<Lent>());
      lent->Lend(item);
      return *lent;
    }

  private:
    const Lender& lender_;
    size_t depth_;
  };

  // A call that lends nothing still ends the loans of the calls before it.
  void Call() const { const Loan loan(*this); }

  // Goes by position, so that a processor that changes the items cannot lead it astray.
  template <typename Items, typename Processor>
  void Each(const Items& items, size_t begin, size_t end, Processor& processor) const {
    Loan loan(*this);
    // The size is read again before each step, since a callback may remove items: with three
    // items, if the first step removes the last, only positions 0 and 1 are visited. `end` is
    // fixed when the walk begins, so a walk over a growing container still stops there. A
    // processor that returns true ends it early.
    for (size_t index = begin; index < end && index < items.size(); ++index) {
      if (processor.Process(loan.Lend(items[index])))
        return;
    }
  }

private:
  // What each call lent, by its depth of nesting; those above `running_` have ended.
  mutable std::vector<std::vector<std::unique_ptr<Lent>>> loans_;
  // Number of calls now in progress, which is the depth the next one gets. Even const calls change
  // it and loans_ without a lock, so one container must not be used from two threads at once, not
  // even for reading.
  mutable size_t running_ = 0;
};

class LendingTraits final : public Construction::Traits {
public:
  void ForEach(ItemProcessor<const View::Trait>& processor) const override {
    Count();
    lender_.Each(entries_, 0, entries_.size(), processor);
  }

  void ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const override {
    Count();
    // Positions are passed on instead of iterators, which a callback that adds or removes traits
    // could invalidate. For a name without traits the range is empty: nothing is lent, but the
    // loans of earlier calls still end.
    const size_t begin = FirstOf(entries_, name) - entries_.begin();
    const size_t end = PastLastOf(entries_, name) - entries_.begin();
    lender_.Each(entries_, begin, end, processor);
  }

  void Add(Construction::TraitPtr&& trait) override;

  // Removes all traits of the name and returns how many there were, 0 when there was none.
  uint32_t Remove(const Name& name) override {
    Call();
    const auto first = FirstOf(entries_, name);
    const auto last = PastLastOf(entries_, name);
    const auto removed = static_cast<uint32_t>(last - first);
    entries_.erase(first, last);
    return removed;
  }

private:
  void Call() const {
    Count();
    lender_.Call();
  }

  // Mutable because the const ForEach by name searches it with FirstOf, which takes a non-const
  // list.
  mutable Entries entries_;
  Lender<LentTrait> lender_;
};

// Works directly on the value inside a Node, so it must not outlive that Node.
template <typename T>
class LentScalar final : public Construction::ScalarValue<T> {
public:
  explicit LentScalar(T& value) : value_(value) {}
  T Get() const override {
    Count();
    return value_;
  }
  void Set(T value) override {
    // Counting comes first, so that an injected failure leaves both the value and the traits
    // switch as they were.
    Count();
    NoteThatAValueIsSet();
    value_ = value;
  }

private:
  T& value_;
};

template <typename T>
class LentComplex final : public Construction::ComplexValue<T> {
public:
  explicit LentComplex(T& value) : value_(value) {}
  // Returns a reference to the stored value itself, not a copy, so a later Set on the same unit
  // shows through it.
  const T& Get() const override {
    Count();
    return value_;
  }
  void Set(const T& value) override {
    Count();
    NoteThatAValueIsSet();
    value_ = value;
  }

private:
  T& value_;
};

class LentNil final : public Construction::NilValue {
public:
  // Takes the tag without using it, so that Node can build each kind of adapter from its stored
  // value in the same way.
  explicit LentNil(NilTag&) {}
};

// The overloads for the three layers all end in Lend or LendAll, which hand out a LentUnit that
// fits each of their processors. A position without an element throws, while RemoveFirst and
// RemoveLast accept an empty array and do nothing.
class LentArray final : public Construction::ArrayValue {
public:
  explicit LentArray(Elements& elements) : elements_(elements) {}

  bool IsEmpty() const override {
    Call();
    return elements_.empty();
  }
  uint64_t Size() const override {
    Call();
    return elements_.size();
  }

  bool First(ItemProcessor<const View::Unit>& processor) const override { return Lend(0, processor); }
  // On an empty array the subtraction wraps round to the largest size_t, which Lend then rejects
  // as a missing element.
  bool Last(ItemProcessor<const View::Unit>& processor) const override { return Lend(elements_.size() - 1, processor); }
  bool At(uint64_t index, ItemProcessor<const View::Unit>& processor) const override { return Lend(index, processor); }
  void ForEach(ItemProcessor<const View::Unit>& processor) const override { LendAll(processor); }

  void Clear() override {
    Call();
    elements_.clear();
  }
  void InsertCopy(uint64_t index, const Construction::UnitPtr& source) override {
    Call();
    CheckInsertion(index, source.get());
    // The copy is finished before the vector changes, so a call that fails while copying leaves
    // the array as it was.
    elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(index), CopyOf(*source));
  }
  void RemoveAt(uint64_t index) override {
    Call();
    if (index >= elements_.size())
      ThrowMissingElement();
    elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(index));
  }
  bool First(ItemProcessor<Modification::Unit>& processor) override { return Lend(0, processor); }
  bool Last(ItemProcessor<Modification::Unit>& processor) override { return Lend(elements_.size() - 1, processor); }
  void AppendCopy(const Construction::UnitPtr& source) override { InsertCopy(elements_.size(), source); }
  void PrependCopy(const Construction::UnitPtr& source) override { InsertCopy(0, source); }
  void RemoveLast() override {
    Call();
    if (!elements_.empty())
      elements_.pop_back();
  }
  void RemoveFirst() override {
    Call();
    if (!elements_.empty())
      elements_.erase(elements_.begin());
  }
  bool At(uint64_t index, ItemProcessor<Modification::Unit>& processor) override { return Lend(index, processor); }
  void ForEach(ItemProcessor<Modification::Unit>& processor) override { LendAll(processor); }

  void Insert(uint64_t index, Construction::UnitPtr&& element) override {
    Call();
    CheckInsertion(index, element.get());
    elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(index), TakeOver(std::move(element)));
  }
  bool First(ItemProcessor<Construction::Unit>& processor) override { return Lend(0, processor); }
  bool Last(ItemProcessor<Construction::Unit>& processor) override { return Lend(elements_.size() - 1, processor); }
  void Append(Construction::UnitPtr&& element) override { Insert(elements_.size(), std::move(element)); }
  void Prepend(Construction::UnitPtr&& element) override { Insert(0, std::move(element)); }
  bool At(uint64_t index, ItemProcessor<Construction::Unit>& processor) override { return Lend(index, processor); }
  void ForEach(ItemProcessor<Construction::Unit>& processor) override { LendAll(processor); }

private:
  void Call() const {
    Count();
    lender_.Call();
  }

  // Null is reported before a bad index. An index equal to the size is valid and appends: with two
  // elements 0, 1 and 2 pass, and 3 throws.
  void CheckInsertion(uint64_t index, const Construction::Unit* unit) const {
    if (!unit)
      ThrowNullItem();
    if (index > elements_.size())
      ThrowMissingElement();
  }

  template <typename Item>
  bool Lend(uint64_t index, ItemProcessor<Item>& processor) const;

  template <typename Item>
  void LendAll(ItemProcessor<Item>& processor) const;

  Elements& elements_;
  Lender<LentUnit> lender_;
};

class LentComposite final : public Construction::CompositeValue {
public:
  explicit LentComposite(Entries& entries) : entries_(entries) {}

  void ForEach(ItemProcessor<const View::Property>& processor) const override { LendAll(processor); }
  bool Find(const Name& name, ItemProcessor<const View::Property>& processor) const override {
    return LendOne(name, processor);
  }
  PropertyIterator<const View::Property> iterator() const override { return Start<const View::Property>(); }

  void ForEach(ItemProcessor<Modification::Property>& processor) override { LendAll(processor); }
  bool Find(const Name& name, ItemProcessor<Modification::Property>& processor) override {
    return LendOne(name, processor);
  }

  void ForEach(ItemProcessor<Construction::Property>& processor) override { LendAll(processor); }
  bool Find(const Name& name, ItemProcessor<Construction::Property>& processor) override {
    return LendOne(name, processor);
  }
  void Set(Construction::PropertyPtr&& property) override;
  // At most one entry can match, because Set replaces a property of the same name. A missing name
  // is ignored.
  void Remove(const Name& name) override {
    Call();
    const auto found = FirstOf(entries_, name);
    if (found != entries_.end() && found->name == name.Text())
      entries_.erase(found);
  }
  PropertyIterator<Construction::Property> iterator() override { return Start<Construction::Property>(); }

private:
  // Each iterator lends its current property through its own adapter.
  struct Position {
    // A pointer and an index stay usable when the vector reallocates, which a vector iterator
    // would not. If entries before the index are added or removed, the same index names a
    // different property. The entries belong to a Node, which must outlive the iterator.
    Entries* entries = nullptr;
    size_t index = 0;
    std::unique_ptr<LentProperty> lent; // Each Current lends anew, and what it lent ends with the next move.

    static Position& Of(void* state) { return *static_cast<Position*>(state); }
    static bool IsValid(void* state) {
      Count();
      return Of(state).index < Of(state).entries->size();
    }
    static void Next(void* state) {
      // The current loan ends even when the iterator is already past the last property. IsValid
      // then does the counting, and the index moves only from a valid position, so further calls
      // leave it at the size.
      Of(state).lent.reset();
      if (IsValid(state))
        ++Of(state).index;
    }
    template <typename Property>
    static Property& Current(void* state) {
      if (!IsValid(state))
        ThrowMissingElement();
      Of(state).lent = std::make_unique<LentProperty>();
      Of(state).lent->Lend((*Of(state).entries)[Of(state).index]);
      return *Of(state).lent;
    }
  };

  // Can give out changeable properties from a const method, because entries_ is a reference and
  // constness does not reach what it refers to.
  template <typename Property>
  PropertyIterator<Property> Start() const {
    Call();
    auto position = std::make_shared<Position>();
    position->entries = &entries_;
    return {std::move(position), Position::Current<Property>, Position::Next, Position::IsValid};
  }

  template <typename Processor>
  void LendAll(Processor& processor) const {
    Count();
    lender_.Each(entries_, 0, entries_.size(), processor);
  }

  template <typename Processor>
  bool LendOne(const Name& name, Processor& processor) const {
    Count();
    // The loan begins before the search, so a lookup that finds nothing also ends earlier loans.
    Lender<LentProperty>::Loan loan(lender_);
    const auto found = FirstOf(entries_, name);
    // FirstOf may return the end or the next greater name, so both are ruled out. The result says
    // only whether the name exists; what the processor returns is dropped.
    if (found == entries_.end() || found->name != name.Text())
      return false;
    processor.Process(loan.Lend(*found));
    return true;
  }

  void Call() const {
    Count();
    lender_.Call();
  }

  Entries& entries_;
  Lender<LentProperty> lender_;
};

// The first match decides, so containers and nil are settled before ScalarType chooses between
// access by value and by reference.
template <typename T>
using LentValueFor = std::conditional_t<
    std::is_same_v<T, Elements>, LentArray,
    std::conditional_t<std::is_same_v<T, Entries>, LentComposite,
                       std::conditional_t<std::is_same_v<T, NilTag>, LentNil,
                                          std::conditional_t<ScalarType<T>, LentScalar<T>, LentComplex<T>>>>>;

template <typename Kinds>
struct AdapterOf;
// std::monostate stands first so that the variant can be default-constructed, which the adapters
// cannot. Node's constructor replaces it at once.
template <typename... Kinds>
struct AdapterOf<std::tuple<Kinds...>> {
  using Type = std::variant<std::monostate, LentValueFor<StoredAs<Kinds>>...>;
};
using Adapter = AdapterOf<KindTypes>::Type;

// The unit that owns the data. value_ keeps the alternative it was built with, since the setters
// only assign within it. Nodes are handled through NodePtr: moving one would leave its adapter
// referring into the old object.
class Node final : public Construction::Unit {
public:
  explicit Node(Storage value) : value_(std::move(value)) {
    // Picks the adapter by the type actually stored: a Node over Elements gets a LentArray, one
    // over a bool a scalar or complex adapter as ScalarType decides. The body runs after value_ is
    // in its final place, so the reference stays good.
    std::visit([&](auto& stored) { adapter_.emplace<LentValueFor<std::remove_cvref_t<decltype(stored)>>>(stored); },
               value_);
  }

  void Accept(View::UnitReader& reader) const override { Lend(reader); }
  const View::Traits& traits() const override {
    Count();
    // One empty set for each thread, because even a const walk changes the lender inside it.
    static thread_local const LendingTraits none;
    // Traits are hidden only in this const overload. The Construction overload gives the real ones
    // in any state, and nothing is erased.
    return traitsShown == TraitsShown::Never ? none : traits_;
  }
  void Accept(Modification::UnitWriter& writer) override { Lend(writer); }
  void Accept(Construction::UnitBuilder& builder) override { Lend(builder); }
  Construction::Traits& traits() override {
    Count();
    return traits_;
  }

private:
  template <typename Visitor>
  void Lend(Visitor& visitor) const {
    Count();
    std::visit(
        [&](auto& lent) {
          // The empty alternative is there only during construction, but std::visit has to compile
          // for it too.
          if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(lent)>, std::monostate>)
            visitor.Visit(lent);
        },
        adapter_);
  }

  Storage value_;
  mutable Adapter adapter_; // Refers into value_.
  LendingTraits traits_;
};

// These follow Node in the source because they need its full definition. They do not count, as
// Node does so once for each call.
void LentUnit::Accept(View::UnitReader& reader) const { static_cast<const Node&>(*node_).Accept(reader); }
// The cast to const selects the overload that can hide traits. Through the plain pointer the
// Construction one would be chosen, and the traits would show even when hidden.
const View::Traits& LentUnit::traits() const { return static_cast<const Node&>(*node_).traits(); }
void LentUnit::Accept(Modification::UnitWriter& writer) { node_->Accept(writer); }
void LentUnit::Accept(Construction::UnitBuilder& builder) { node_->Accept(builder); }
Construction::Traits& LentUnit::traits() { return node_->traits(); }

template <typename Item>
bool LentArray::Lend(uint64_t index, ItemProcessor<Item>& processor) const {
  Count();
  // The loan starts before the range check, so a call with a bad index still ends earlier loans. A
  // call that Count makes fail leaves them in place.
  typename Lender<LentUnit>::Loan loan(lender_);
  if (index >= elements_.size())
    ThrowMissingElement();
  return processor.Process(loan.Lend(elements_[index]));
}

template <typename Item>
void LentArray::LendAll(ItemProcessor<Item>& processor) const {
  Count();
  lender_.Each(elements_, 0, elements_.size(), processor);
}

// What the factory hands out before the item is added: it belongs to the caller.
template <typename Interface>
class NewItem : public Interface {
public:
  // name_ is built from entry_.name, so entry_ must stay declared before it: members are
  // initialised in the order of declaration.
  NewItem(const Name& name, NodePtr unit) : entry_{name.Text(), std::move(unit)}, name_(entry_.name) {}
  const Name& name() const override {
    Count();
    return name_;
  }
  using Interface::unit;
  const View::Unit& unit() const override {
    Count();
    return *entry_.unit;
  }
  // Leaves a null unit behind, so unit() must not be called afterwards.
  Entry Take() { return std::move(entry_); }

protected:
  Node& Held() { return *entry_.unit; }

private:
  Entry entry_;
  Name name_;
};

using NewTrait = NewItem<View::Trait>;

class NewProperty final : public NewItem<Construction::Property> {
public:
  using NewItem::NewItem;
  using NewItem::unit;
  Construction::Unit& unit() override {
    Count();
    return Held();
  }
};

// Takes items made by this factory apart without copying or counting; both types are tried for
// either kind of item, and a cast that does not fit gives null. Any other item is read through its
// interface and destroyed only after the copy is complete, so a failure on the way leaves it with
// its owner.
template <typename Item>
Entry TakeEntry(std::unique_ptr<Item>&& item) {
  if (!item)
    ThrowNullItem();
  if (auto* const own = dynamic_cast<NewTrait*>(item.get()))
    return own->Take();
  if (auto* const own = dynamic_cast<NewProperty*>(item.get()))
    return own->Take();
  Entry copy{item->name().Text(), CopyOf(item->unit())};
  item.reset();
  return copy;
}

void LendingTraits::Add(Construction::TraitPtr&& trait) {
  Call();
  Entry entry = TakeEntry(std::move(trait));
  const Name name(entry.name);
  // Inserting after the last equal name keeps the order of arrival: with a, b, c, a second b goes
  // to position 2, between the first b and c. The entry is complete by now, so an injected failure
  // cannot leave half a trait.
  entries_.insert(PastLastOf(entries_, name), std::move(entry));
}

void LentComposite::Set(Construction::PropertyPtr&& property) {
  Call();
  Entry entry = TakeEntry(std::move(property));
  // One search serves both outcomes: an entry of that name is replaced where it is, and otherwise
  // this is the place that keeps the names sorted. Names therefore stay unique here, unlike those
  // of traits.
  const auto place = FirstOf(entries_, Name(entry.name));
  if (place != entries_.end() && place->name == entry.name)
    *place = std::move(entry);
  else
    entries_.insert(place, std::move(entry));
}

// Reads a unit of any model through its View layer alone.
struct ValueCopier {
  // Builds a Node for the value alone; CopyOf adds the traits. Elements and properties go back
  // through CopyOf, so the copy is deep and shares no node with the source.
  template <typename Value>
  void Visit(const Value& value) {
    using T = TypeOfValue<Value>;
    if constexpr (std::is_same_v<T, NilTag>) {
      result = std::make_unique<Node>(NilTag{});
    } else if constexpr (std::is_same_v<T, ArrayTag>) {
      Elements elements;
      auto copier =
          MakeProcessor<const View::Unit>([&](const View::Unit& element) { elements.push_back(CopyOf(element)); });
      value.ForEach(copier);
      result = std::make_unique<Node>(std::move(elements));
    } else if constexpr (std::is_same_v<T, CompositeTag>) {
      Entries entries;
      auto copier = MakeProcessor<const View::Property>([&](const View::Property& property) {
        entries.push_back({property.name().Text(), CopyOf(property.unit())});
      });
      value.ForEach(copier);
      result = std::make_unique<Node>(std::move(entries));
    } else {
      // Naming the alternative prevents a conversion to a neighbouring arithmetic kind.
      result = std::make_unique<Node>(Storage(std::in_place_type<T>, value.Get()));
    }
  }

  NodePtr result;
};

NodePtr CopyOf(const View::Unit& unit) {
  ValueCopier copier;
  View::Detail::UnitVisitorAdaptor<ValueCopier> adaptor(copier);
  // The value has to come first: copier.result is null until the visitor has run, and the traits
  // are added to it. When the source is of this model, reading it and filling the copy both count
  // as calls, so one copy offers many places to fail.
  unit.Accept(adaptor);
  auto traitCopier = MakeProcessor<const View::Trait>([&](const View::Trait& trait) {
    copier.result->traits().Add(std::make_unique<NewTrait>(trait.name(), CopyOf(trait.unit())));
  });
  // Goes through the const traits, so a copy made of a Node while its traits are hidden has none.
  unit.traits().ForEach(traitCopier);
  // The move must be written out: result is a member, which a return statement does not move by
  // itself, and a unique_ptr cannot be copied.
  return std::move(copier.result);
}

// A Node changes owner without being copied, so its address stays the same; a unit of another
// model is copied and then destroyed. The unit must not be null, which the callers check first.
NodePtr TakeOver(Construction::UnitPtr&& unit) {
  if (dynamic_cast<Node*>(unit.get()))
    return NodePtr(static_cast<Node*>(unit.release()));
  NodePtr copy = CopyOf(*unit);
  unit.reset();
  return copy;
}

class LendingFactory final : public Construction::UnitFactory {
public:
  Construction::UnitPtr CreateNil() override { return Make(NilTag{}); }
  Construction::UnitPtr Create(bool value) override { return Make(value); }
  Construction::UnitPtr Create(uint8_t value) override { return Make(value); }
  Construction::UnitPtr Create(int8_t value) override { return Make(value); }
  Construction::UnitPtr Create(uint16_t value) override { return Make(value); }
  Construction::UnitPtr Create(int16_t value) override { return Make(value); }
  Construction::UnitPtr Create(uint32_t value) override { return Make(value); }
  Construction::UnitPtr Create(int32_t value) override { return Make(value); }
  Construction::UnitPtr Create(uint64_t value) override { return Make(value); }
  Construction::UnitPtr Create(int64_t value) override { return Make(value); }
  Construction::UnitPtr Create(double value) override { return Make(value); }
  Construction::UnitPtr Create(const Blob& value) override { return Make(value); }
  Construction::UnitPtr Create(const Common::Guid& value) override { return Make(value); }
  Construction::UnitPtr Create(const std::u16string& value) override { return Make(value); }
  Construction::UnitPtr Create(const Common::Error& value) override { return Make(value); }
  Construction::UnitPtr CreateArray() override { return Make(Elements{}); }
  Construction::UnitPtr CreateComposite() override { return Make(Entries{}); }

  Construction::TraitPtr CreateTrait(const Name& name, Construction::UnitPtr&& unit) override {
    Count();
    if (!unit)
      ThrowNullItem();
    return std::make_unique<NewTrait>(name, TakeOver(std::move(unit)));
  }

  Construction::PropertyPtr CreateProperty(const Name& name, Construction::UnitPtr&& unit) override {
    Count();
    if (!unit)
      ThrowNullItem();
    return std::make_unique<NewProperty>(name, TakeOver(std::move(unit)));
  }

  using UnitFactory::Create;

private:
  // T is exactly the parameter type of the Create overload and names the alternative, so a uint8_t
  // stays a uint8_t. Each creation counts as one call, and a failing one makes nothing.
  template <typename T>
  static Construction::UnitPtr Make(T value) {
    Count();
    return std::make_unique<Node>(Storage(std::in_place_type<T>, std::move(value)));
  }
};

} // namespace

// The same object each time, which is what lets HostLendsUnits compare addresses.
Por::Construction::UnitFactory& LendingUnitFactory() {
  static LendingFactory factory;
  return factory;
}

void FailLendingCall(uint64_t call) {
  // Disarmed before the counter restarts, so that a call on another thread cannot meet the old
  // number in between. The next counted call is number 1, and a `call` of 0 just restarts the
  // counter.
  failingCall = 0;
  calls = 0;
  failingCall = call;
}

uint64_t CountLendingCalls() { return calls; }

// Passing true arms the switch again even if a value was set before. FailLendingCall does not
// touch this state, so it lasts until this is called with false.
void HideLendingTraitsOnceAValueIsSet(bool hide) {
  traitsShown = hide ? TraitsShown::UntilAValueIsSet : TraitsShown::Always;
}

// First runs once without failures to learn the number of calls, then once for each call with that
// one failing. If `run` makes 3 calls, it runs 4 times in all, and the error of call 2 is at index
// 1. `run` has to make the same calls after each `prepare` for the numbers to fit.
std::vector<Common::Error> FailEachLendingCall(const std::function<void()>& prepare, const std::function<void()>& run) {
  FailLendingCall(0);
  prepare();
  FailLendingCall(0);
  run();
  const uint64_t count = CountLendingCalls();

  std::vector<Common::Error> thrown;
  for (uint64_t call = 1; call <= count; ++call) {
    FailLendingCall(0);
    prepare();
    // Restarts the counter after `prepare`, so that its calls are neither numbered nor made to
    // fail.
    FailLendingCall(call);
    thrown.push_back(Thrown(run));
  }
  // Disarms the injection, so that what the caller does next cannot fail from it.
  FailLendingCall(0);
  return thrown;
}

Por::Construction::UnitFactory& HostUnitFactory() {
  Por::Construction::UnitFactory* factory = nullptr;
  GetPorViewUnitFactory(&factory);
  return *factory;
}

// Compares identity, not behaviour: true only when the host returns the very factory object
// defined here.
bool HostLendsUnits() { return &HostUnitFactory() == &LendingUnitFactory(); }

} // namespace Testing
