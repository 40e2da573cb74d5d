// The places by which a host that was built apart finds the operations of commands and of its own components.

#include "tests/support/slots.h"

#include <gmock/gmock.h>

#include "enterprise/common/locking/lock_manager.h"
#include "enterprise/common/por/type_declaration_addon.h"
#include "enterprise/common/tol/command/command_base.h"
#include "enterprise/common/tol/command/command_factory.h"
#include "enterprise/tools/log/binding/log_view_manager.h"

namespace {

using testing::ElementsAre;
using Testing::Slots;

// Slots takes pointers to methods and gives their places in the order of its arguments. Adding,
// removing or moving a virtual method ahead of a listed one shifts the numbers and fails the test.
TEST(OperationOrder, OfCommandsAndTheirFactories) {
  using namespace Tol;
  using Factory = CommandFactory;
  // Counting starts anew for each class: Run and Describe are at 2 and 3 of Command, and Cancel is
  // at 2 of CancelHandler.
  EXPECT_THAT(Slots(&Command::Run, &Command::Describe, &CancelHandler::Cancel), ElementsAre(2, 3, 2));
  EXPECT_THAT(Slots(&Factory::CreateCommand, &Factory::GetId, &Factory::GetQueue, &Factory::GetKind,
                    &Factory::IsBusinessCategory, &Factory::GetOptionalData),
              ElementsAre(2, 3, 4, 5, 6, 7));
  EXPECT_THAT(Slots(&FactoryAddon::GetFactory, &FactoryAddon::ReleaseFactory), ElementsAre(2, 3));
  using Types = Por::TypeDeclarationAddon;
  EXPECT_THAT(Slots(&Types::DeclareTypes, &Types::GetText, &Por::TypeRegistrar::DeclareType), ElementsAre(2, 3, 2));
}

TEST(OperationOrder, OfTheActivityContext) {
  using Context = Tol::ActivityContext;
  // The list has gaps, from 2 to 6 and from 6 to 13. A method added within a gap still moves the
  // ones checked behind it.
  EXPECT_THAT(Slots(&Context::SetResult, &Context::GetActivityData, &Context::GetServiceAccessor, &Context::GetUser,
                    &Context::PushCancelHandler, &Context::PopCancelHandler, &Context::SetSpecific),
              ElementsAre(2, 6, 13, 14, 15, 16, 17));
  EXPECT_THAT(Slots(&Tol::User::GetName, &Tol::Cancellable::Cancel), ElementsAre(3, 3));
}

TEST(OperationOrder, OfTheHostsComponents) {
  using namespace Locking;
  using namespace Runtime;
  using LogViewManagement::LogViewManager;
  EXPECT_THAT(Slots(&ComponentAccessor::GetComponent, &LockManager::GetLock, &ConnectivityProvider::Connect),
              ElementsAre(2, 2, 2));
  // This interface starts at 0, while the first places checked in the others are 2 or higher, so a
  // number cannot be carried over from one interface to another.
  EXPECT_THAT(Slots(&LogViewManager::Select, &LogViewManager::Clear), ElementsAre(0, 1));
  EXPECT_THAT(Slots(&Lock::GetName, &Lock::SetParameter, &Lock::StartAcquisition), ElementsAre(2, 3, 6));
  EXPECT_THAT(Slots(&Acquirer::OnAcquired, &Acquirer::OnError, &AcquisitionToken::Cancel), ElementsAre(2, 3, 2));
  EXPECT_THAT(Slots(&AcquiredLock::GetName, &AcquiredLock::Release), ElementsAre(2, 3));
  EXPECT_THAT(Slots(&Connection::Logon, &Connection::ExplicitLogon, &Connection::TrustedCertificateLogon,
                    &Connection::CertificateLogon),
              ElementsAre(2, 3, 4, 5));
  // GetSessionId at 10 pins the length of what stands before it, though none of that is named
  // here.
  EXPECT_THAT(Slots(&Session::GetAccessPoint, &Binding::AccessPoint::GetSessionId), ElementsAre(2, 10));
}

} // namespace
