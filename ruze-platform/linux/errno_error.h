// Turns an errno value into the error that Windows gives in the same case.
#pragma once

#include "ruze-platform/os_error.h"

namespace ruze::platform {

Error errno_error(int number);

}  // namespace ruze::platform
