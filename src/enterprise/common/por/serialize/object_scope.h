#pragma once

#include "core/common/error.h"
#include "core/common/host_call.h"
#include "core/common/non_copyable.h"
#include "core/common/trace.h"
#include "enterprise/common/por/meta_info.h"

namespace Serialization {

// Keeps an object of a Serializer or a Deserializer open.
//
// A serializer builds the object when it ends, so a writer calls End and hears of a failure. The destructor is
// for readers and for unwinding: it ends an object that is still open and never throws.
template <typename Archive>
class ObjectScope : Common::NonCopyable {
public:
  ObjectScope(Archive& archive, const MetaInfo& meta) : archive_(archive) { archive_.BeginObject(meta); }

  // The object is being abandoned anyway; the exception that is unwinding is the one that the caller hears of.
  ~ObjectScope() {
    if (!open_)
      return;
    const Common::Error failure = Common::HostCall::Close([&] { End(); });
    if (failure.Failed())
      Common::TraceError(Common::TraceLevel::Failure, failure);
  }

  void End() {
    open_ = false;
    archive_.EndObject();
  }

private:
  Archive& archive_;
  bool open_ = true;
};

} // namespace Serialization
