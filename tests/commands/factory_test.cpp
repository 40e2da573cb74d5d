#include "enterprise/common/por/type_declaration_addon.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/tol/command/base_factory_addon.h"
#include "enterprise/common/tol/command/command_prototype.h"
#include "enterprise/core/addons/impl/addon_controller.h"
#include "tests/commands/command_fixture.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;

// Both kinds of command accept only a composite.
struct Prototype final : Tol::CommandPrototype, ScriptedCommand {
  using CommandPrototype::GetArgumentFactory;

  void OnArgument(Por::Construction::Unit& unit) override {
    argument = Por::Util::IsComposite(unit) ? &unit : throw SomeError(7);
  }

  const Por::View::Unit* argument = nullptr;
};

struct Factory final : Tol::BaseCommandFactory {
  using BaseCommandFactory::GetServiceAccessor;

  explicit Factory(bool prototypes)
      : BaseCommandFactory({ScriptedCommand::Id, "q", 1, u"business"}), prototypes(prototypes) {}

  std::unique_ptr<Tol::Command> MakeCommand(const Por::View::Unit& argument) override {
    return Por::Util::IsComposite(argument) ? std::make_unique<ScriptedCommand>() : throw SomeError(7);
  }

  std::unique_ptr<Tol::CommandPrototype> MakePrototype() override {
    return prototypes ? std::make_unique<Prototype>() : BaseCommandFactory::MakePrototype();
  }

  const bool prototypes;
};

struct Addon final : Tol::BaseFactoryAddon {
  std::string GetName() const override { return "Test"; }

  std::unique_ptr<Tol::CommandFactory> CreateFactory(Runtime::ComponentAccessor&) override {
    events.push_back("create");
    Common::ThrowIfFailed(std::exchange(failure, {}));
    return std::make_unique<Factory>(false);
  }

  std::unique_ptr<Tol::BaseCommandFactory> CreatePrototypeFactory() override {
    return prototypes ? std::make_unique<Factory>(true) : nullptr;
  }

  void OnRelease() override { events.push_back("release"); }

  bool prototypes = false;
  Common::Error failure;
  Events events;
};

TEST(CommandFactory, RefusedArgumentLeavesTheHolderAsItWas) {
  for (const bool prototypes : {false, true}) {
    Factory factory(prototypes);
    std::unique_ptr<Tol::Command> holder;
    ASSERT_EQ(CodesOf(factory.CreateCommand(*Composite(), holder)), Codes{});
    const Tol::Command* first = holder.get();

    const Common::Error error = factory.CreateCommand(*Nil(), holder);
    EXPECT_EQ(CodesOf(error), (Codes{0x1350015, 7}));
    EXPECT_EQ(error.NumberParam("TraceLevel"), 1u);
    EXPECT_THAT(Common::ToUtf8(error.Message()), testing::HasSubstr(ScriptedCommand::Id.ToString()));
    EXPECT_EQ(holder.get(), first);
    EXPECT_FALSE(factory.IsBusinessCategory()) << "the case of the category counts";
  }
}

TEST(FactoryAddon, KeepsItsFactoryUntilReleasedAndRetriesAfterAFailure) {
  Host::ComponentTable components;
  Addon addon;
  auto& asHostSeesIt = *static_cast<Tol::FactoryAddon*>(addon.Cast("PN3Tol12FactoryAddonE"));
  Tol::CommandFactory *first = nullptr, *second = nullptr;
  addon.failure = SomeError(7);
  EXPECT_EQ(CodesOf(asHostSeesIt.GetFactory(components, first)), Codes{7});
  EXPECT_EQ(first, nullptr);

  EXPECT_EQ(CodesOf(asHostSeesIt.GetFactory(components, first)), Codes{});
  EXPECT_EQ(CodesOf(asHostSeesIt.GetFactory(components, second)), Codes{});
  EXPECT_EQ(first, second);
  asHostSeesIt.ReleaseFactory();
  EXPECT_EQ(CodesOf(asHostSeesIt.GetFactory(components, second)), Codes{});
  EXPECT_EQ(addon.events, (Events{"create", "create", "release", "create"}));
}

TEST(FactoryAddon, PrototypeKeepsACopyOfItsArgumentAndOutlivesTheFactory) {
  Host::StandardComponents components;
  Addon addon;
  addon.prototypes = true;
  Tol::CommandFactory* factory = nullptr;
  ASSERT_EQ(CodesOf(addon.GetFactory(components, factory)), Codes{});
  EXPECT_EQ(static_cast<Factory*>(factory)->GetServiceAccessor(), &components);

  std::unique_ptr<Tol::Command> command;
  ASSERT_EQ(CodesOf(factory->CreateCommand(*Composite({{"Size", 3u}}), command)), Codes{});
  addon.ReleaseFactory();
  EXPECT_EQ(addon.events, Events{"release"});

  const auto& prototype = dynamic_cast<Prototype&>(*command);
  EXPECT_TRUE(Por::Util::AreUnitsEqual(*prototype.argument, *Composite({{"Size", 3u}})));
  EXPECT_NE(prototype.GetArgumentFactory(), &Por::GetDefaultUnitFactory()) << "the host's factory makes the copy";
  Host::ActivityContext context(components);
  EXPECT_EQ(CodesOf(command->Run(context)), Codes{});
}

TEST(PlainTypesAddon, ComesFromTheTriggerAndDeclaresTheRegisteredTypesByName) {
  struct Sink final : Core::AddonHost, Por::TypeRegistrar {
    void AddAddon(std::unique_ptr<Core::Addon>& addon) override {
      auto* types = static_cast<Por::TypeDeclarationAddon*>(addon->Cast("PN3Por20TypeDeclarationAddonE"));
      EXPECT_EQ(types->GetText(), "");
      EXPECT_EQ(CodesOf(types->DeclareTypes(*this)), Codes{});
    }
    void DeclareType(const std::string& name, Por::PlainTypeCreator) override { names.push_back(name); }
    Events names;
  } sink;
  Por::RegisterPlainType(u"Test::\u00C9tat", nullptr);
  Por::RegisterPlainType(u"Test::Apple", nullptr);

  Core::RunTriggers(sink);
  EXPECT_EQ(sink.names, (Events{"Test::Apple", "Test::\xC3\x89tat"}));
}

} // namespace
