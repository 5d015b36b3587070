// An application without workers: the tests fill its index by hand and call it as the page does.
#pragma once

#include <gmock/gmock.h>

#include <future>
#include <nlohmann/json.hpp>

#include "app/commands/dispatcher.h"
#include "app/state/state.h"
#include "ruze-base/json/reader.h"
#include "tests/support/expect.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/files.h"
#include "tests/support/manual_clock.h"

namespace ruze::app {

using Texts = std::vector<std::string>;

class CommandTest : public testing::Test {
 protected:
  CommandTest() {
    state->set_app_handle(desktop);
    add_volume("C:\\");
  }

  void add_volume(std::string_view root) {
    state->index.write()->commit_volume(core::VolumeBuilder(root, core::VolumeKind::Walk));
  }

  // A path that ends in a backslash is a folder.
  core::EntryId add(std::string_view path, core::EntryMeta meta = {}) {
    meta.is_dir = path.ends_with('\\');
    EXPECT_TRUE(state->index.write()->upsert_path(path, meta)) << path;
    return id_of(path);
  }

  core::EntryId id_of(std::string_view path) const {
    return state->index.read()->lookup_path(path).value();
  }

  // The reply's JSON text, or "error: " and the error.
  std::future<std::string> begin(std::string_view command, const json::Value& args = {}) {
    std::promise<std::string> answer;
    auto future = answer.get_future();
    dispatcher.invoke(command, args, [answer = std::move(answer)](Result<std::string> r) mutable {
      answer.set_value(r ? *r : "error: " + r.error().full());
    });
    return future;
  }

  std::string text_of(std::string_view command, const json::Value& args = {}) {
    return begin(command, args).get();
  }

  json::Value call(std::string_view command, const json::Value& args = {}) {
    const std::string text = text_of(command, args);
    return test::ok(with_context(json::parse(text), "{}", text));
  }

  // One member of every object in a list.
  static Texts column(const json::Value& list, std::string_view key) {
    Texts texts;
    for (const json::Value& item : list) {
      const json::Value& member = item.at(key);
      texts.push_back(member.is_string() ? member.get<std::string>() : member.dump());
    }
    return texts;
  }

  test::TempDir folder;
  test::ManualClock clock;
  std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  std::shared_ptr<AppState> state =
      std::make_shared<AppState>(folder / "data", folder / "settings", false, clock);
  Dispatcher dispatcher{state};
};

}  // namespace ruze::app
