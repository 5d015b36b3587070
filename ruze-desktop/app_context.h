// The fixed description of an application: its one window and the page that the window shows. All
// of it points at constant data, so any thread may read it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ruze::desktop {

// In logical pixels.
struct Size {
  int width = 0;
  int height = 0;
};

// A file of the packaged page.
struct Asset {
  std::string_view path;  // such as "/index.html"
  std::string_view content;
};

struct AppContext {
  std::string_view title;
  std::string_view package_name;  // names the page's origin and the window's class
  Size size;                      // of the window's inside
  Size minimum_size;
  std::string_view icon_png;  // for systems where a program has no icon resource
  std::span<const Asset> assets;
  std::string security_policy;
};

}  // namespace ruze::desktop
