#include "app/program/app_context.h"

#include "app/program/page.h"

namespace ruze::app {

desktop::AppContext build_app_context() {
  return {
      .title = PRODUCT_NAME,
      .package_name = PACKAGE_NAME,
      .size = {1280, 800},
      .minimum_size = {900, 560},
      .icon_png = page::icon_png(),
      .assets = page::assets(),
      .security_policy = std::string(page::security_policy()),
  };
}

}  // namespace ruze::app
