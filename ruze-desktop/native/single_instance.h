// One running copy of the program for each signed-in user. Main thread only.
#pragma once

#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop {

enum class Instance {
  Owned,  // until this process ends
  Busy,
};

// One try at being the instance called `name`. The error says why that cannot be found out.
Result<Instance> claim_instance(std::string_view name);

// Brings the window of the instance that made `claim_instance` answer `Busy` to the front: the main
// window of the application context with this package name and title. A title alone is not enough,
// as a folder of that name open in Explorer has it too.
void activate_running_instance(std::string_view package_name, std::string_view window_title);

}  // namespace ruze::desktop
