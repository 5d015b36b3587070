#include "app/version.h"

namespace ruze::app {

std::string_view version() { return DUVORO_VERSION; }

}  // namespace ruze::app
