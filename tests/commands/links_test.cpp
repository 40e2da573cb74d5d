#include "tests/commands/command_fixture.h"

class Runtime::Certificate {};

namespace {

using namespace Testing;
using CommandLinks = CommandFixture;
using SessionPtr = std::unique_ptr<Runtime::Session>;

struct Session final : Runtime::Session {
  struct AccessPoint final : Binding::AccessPoint {
    Common::Guid GetSessionId() const override { return ScriptedCommand::Id; }
  };

  Binding::AccessPointPtr GetAccessPoint() override { return std::make_shared<AccessPoint>(); }
};

struct RecordingConnectivity final : Runtime::ConnectivityProvider {
  struct Connection final : Runtime::Connection {
    explicit Connection(std::string& event) : event(event) {}

    SessionPtr Logon(const Runtime::LogonRecord& record) override { return Note(u"logon " + record.first); }
    SessionPtr ExplicitLogon(const Runtime::LogonRecord& record) override { return Note(u"explicit " + record.second); }
    SessionPtr TrustedCertificateLogon() override { return Note(u"trusted"); }
    SessionPtr CertificateLogon(const std::shared_ptr<Runtime::Certificate>& certificate) override {
      return Note(certificate ? u"certificate" : u"nothing");
    }

    SessionPtr Note(const std::u16string& logon) {
      event += " " + Common::ToUtf8(logon);
      return std::make_unique<Session>();
    }

    std::string& event;
  };

  std::unique_ptr<Runtime::Connection> Connect(uint32_t number, const std::u16string& machine) override {
    return std::make_unique<Connection>(events.emplace_back(Common::ToUtf8(machine) + std::to_string(number)));
  }

  Events events;
};

TEST_F(CommandLinks, ConnectOnDemandAndLogOnAsDeclared) {
  RecordingConnectivity connectivity;
  components.Set<Runtime::ConnectivityProvider>(185, connectivity);
  command.declareLinks = [](Runtime::LinkDefinition& links) {
    EXPECT_EQ(links.AddLogonLink(5, u"a", {u"one", u"two"}), u"1");
    EXPECT_EQ(links.AddExplicitLogonLink(6, u"b", {u"three", u"four"}), u"2");
    EXPECT_EQ(links.AddCertificateLink(7, u"c", std::make_shared<Runtime::Certificate>()), u"3");
    EXPECT_EQ(links.AddTrustedCertificateLink(8, u"d"), u"4");
  };
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_EQ(connectivity.events, Events{});

  for (const auto& [id, link] : command.GetLinks())
    EXPECT_EQ(link->GetAccessPoint()->GetSessionId(), ScriptedCommand::Id);
  EXPECT_EQ(connectivity.events, (Events{"a5 logon one", "b6 explicit four", "c7 certificate", "d8 trusted"}));
  const std::vector<Host::TraceRecord> lines = TakeTraces();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, 1);
  EXPECT_EQ(lines[0].text, "AccessPointProviderBase::GetAccessPoint, Session=" + ScriptedCommand::Id.ToString());
}

TEST_F(CommandLinks, BelongToOneRunAndPassOnTheHostsRefusal) {
  command.declareLinks = [](Runtime::LinkDefinition& links) { links.AddTrustedCertificateLink(1, u"far"); };
  command.execute = [&] { return command.GetLinks().at(u"1")->GetAccessPoint(), Common::Error(); };
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(RunCommand(), (Codes{0x1350016, Host::Errors::NoRemoteMachines}));
    EXPECT_EQ(command.GetLinks().size(), 1u);
  }

  command.declareLinks = [](Runtime::LinkDefinition&) {};
  command.execute = [] { return Common::Error(); };
  EXPECT_EQ(RunCommand(), Codes{});
  EXPECT_TRUE(command.GetLinks().empty());
}

} // namespace
