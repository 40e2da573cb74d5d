// Gives every binary the constants, whether or not a file of it reads one.
#include "enterprise/common/por/header_constants.h"
