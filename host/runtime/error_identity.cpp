#include "core/common/error.h"

// The key function of Common::Error: defining it here gives every binary of the process one class identity.
void Common::Error::DummyVirtualMethod() {}
