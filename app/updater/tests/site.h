// An installed copy of version 0.2.0 and a folder feed for it, which KRVDUVORO_FEED names.
#pragma once

#include <nlohmann/json.hpp>

#include "app/updater/updater.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::app::updater {

inline json::Value feed_entry(std::string_view version) {
  return {{"version", version},
          {"system", "test"},
          {"file", "a.zip"},
          {"size", 1234},
          {"sha256", std::string(64, 'a')}};
}

inline std::string feed_of(const std::vector<json::Value>& entries) {
  return json::Value{{"releases", entries}}.dump();
}

struct Site {
  test::TempDir dir;
  test::ScopedVariable feed_variable{"KRVDUVORO_FEED", dir / "feed"};
  std::string manifest =
      dir.write(R"(copy\release.json)", R"({"version":"0.2.0","system":"test","program":"a.exe"})");
  Updater updater{dir / R"(copy\a.exe)"};

  void publish(const std::vector<json::Value>& entries) const {
    dir.write(R"(feed\releases.json)", feed_of(entries));
  }
  void break_feed() const { dir.write(R"(feed\releases.json)", "{}"); }
};

}  // namespace ruze::app::updater
