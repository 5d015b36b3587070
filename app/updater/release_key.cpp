#include "app/updater/release_key.h"

namespace ruze::app::updater {

std::string_view built_in_release_key() { return DUVORO_RELEASE_KEY; }

}  // namespace ruze::app::updater
