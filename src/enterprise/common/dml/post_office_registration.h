#pragma once

#include <memory>
#include <string>

#include "enterprise/common/dml/post_office.h"
#include "enterprise/common/por/unit_factory.h"

namespace Dml {

// Keeps a post office registered, and alive, for as long as it exists. Construction and destruction both block
// until the registry has answered. A refused registration is thrown; a failed unregistration is only traced. The
// destructor's unregistration runs with the thread's cancellation deferred (Common::HostCall::Close).
class PostOfficeRegistration : Common::NonCopyable {
public:
  PostOfficeRegistration(PostOfficeRegistry& registry, std::shared_ptr<PostOffice> postOffice, ViewSpec spec);
  ~PostOfficeRegistration();

private:
  Common::Error Unregister();

  PostOfficeRegistry& registry_;
  const std::shared_ptr<PostOffice> postOffice_;
  const ViewSpec spec_;
  uint32_t id_ = 0;
};

// Registers the post office for the objects of one class.
std::shared_ptr<PostOfficeRegistration> MakePostOfficeRegistration(const std::u16string& className,
                                                                   std::shared_ptr<PostOffice> postOffice,
                                                                   PostOfficeRegistry& registry,
                                                                   Por::Construction::UnitFactory& factory);

} // namespace Dml
