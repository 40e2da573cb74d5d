#include "enterprise/common/async/operation_description.h"

namespace Async {

Common::Error SafeOperationDescription::DescribeException(const Common::Error& error) const {
  try {
    return inner_.DescribeException(error);
  } catch (const Common::Error&) {
    return error;
  }
}

Common::Error SafeOperationDescription::DescribeStdException(const std::exception& exception) const {
  try {
    return inner_.DescribeStdException(exception);
  } catch (const Common::Error&) {
    return Common::Error::MakeFallbackError();
  }
}

Common::Error SafeOperationDescription::DescribeUnknownException() const {
  try {
    return inner_.DescribeUnknownException();
  } catch (const Common::Error&) {
    return Common::Error::MakeFallbackError();
  }
}

Common::Error DescribeCurrentException(const OperationDescription& description) {
  try {
    throw;
  } catch (const Common::Error& error) {
    return SafeOperationDescription(description).DescribeException(error);
  }
}

Common::Error DescribeForeignException(const OperationDescription& description) {
  const SafeOperationDescription safe(description);
  try {
    throw;
  } catch (const std::exception& exception) {
    return safe.DescribeStdException(exception);
  } catch (...) {
    return safe.DescribeUnknownException();
  }
}

} // namespace Async
