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

// Tells a later start that the window of this instance is open and can be brought forward.
void announce_instance_ready();

// Brings the window of the instance that made `claim_instance` answer `Busy` to the front: the main
// window of the application context with this package name and title. A title alone is not enough,
// as a folder of that name open in Explorer has it too. An instance that is still starting is
// waited for, a while, until it has announced its window.
void activate_running_instance(std::string_view package_name, std::string_view window_title);

}  // namespace ruze::desktop
