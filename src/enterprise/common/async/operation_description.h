#pragma once

#include <exception>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Async {

// Turns an exception that escaped an operation into an error that names the operation.
// The order of the operations is fixed.
class OperationDescription : Common::NonCopyable {
public:
  virtual ~OperationDescription() = default;

  virtual Common::Error DescribeException(const Common::Error& error) const = 0;
  virtual Common::Error DescribeStdException(const std::exception& exception) const = 0;
  virtual Common::Error DescribeUnknownException() const = 0;
};

// Still gives an error when the wrapped description itself throws one.
class SafeOperationDescription final : public OperationDescription {
public:
  explicit SafeOperationDescription(const OperationDescription& inner) : inner_(inner) {}

  Common::Error DescribeException(const Common::Error& error) const override;
  Common::Error DescribeStdException(const std::exception& exception) const override;
  Common::Error DescribeUnknownException() const override;

private:
  const OperationDescription& inner_;
};

// Only inside a catch block. Describes a Common::Error and throws anything else on.
Common::Error DescribeCurrentException(const OperationDescription& description);

// Only inside a catch block of anything but a Common::Error: describes a std::exception by its text, and
// anything else as unknown.
Common::Error DescribeForeignException(const OperationDescription& description);

// For the calls into a host object (Common::HostCall): describes what it threw as `description` does.
inline auto Describing(const OperationDescription& description) {
  return [&description](const std::exception* thrown) {
    const SafeOperationDescription safe(description);
    return thrown ? safe.DescribeStdException(*thrown) : safe.DescribeUnknownException();
  };
}

} // namespace Async
