#include "app/commands/tests/command_test.h"

namespace ruze::app {
namespace {

class DiskUsage : public CommandTest {
 protected:
  DiskUsage() {
    add("C:\\big\\film.MKV", {.size = 600});
    add("C:\\big\\clip.mkv", {.size = 5});
    add("C:\\small\\note", {.size = 95});
    add("C:\\a.txt", {.size = 150, .attributes = 0x2});
    add("C:\\B.", {.size = 150});
    add("C:\\empty.d\\");
  }

  // "name size", indented by depth.
  Texts outline(uint64_t max_nodes, double min_fraction) {
    const json::Value nodes =
        call("treemap", {{"id", 0}, {"maxNodes", max_nodes}, {"minFraction", min_fraction}});
    Texts lines;
    std::vector<int> ancestors{-1};
    for (const json::Value& node : nodes) {
      const size_t depth = node["depth"];
      EXPECT_EQ(node["parent"], ancestors.at(depth));
      ancestors.resize(depth + 1);
      ancestors.push_back(static_cast<int>(lines.size()));
      lines.push_back(std::string(depth, ' ') + node["name"].get<std::string>() + " " +
                      node["size"].dump());
    }
    return lines;
  }
};

TEST_F(DiskUsage, TheTreemapSumsUpWhatGetsNoNode) {
  EXPECT_EQ(outline(4000, -1), (Texts{"C:\\ 1000", " big 605", "  film.MKV 600", "  clip.mkv 5",
                                      " B. 150", " a.txt 150", " small 95", "  note 95"}));
  EXPECT_EQ(outline(4000, 0.2), (Texts{"C:\\ 1000", " big 605", "  film.MKV 600", "  (1 files) 5",
                                       " (2 files) 300", " (1 folders) 95"}));
  EXPECT_EQ(outline(4, 0), (Texts{"C:\\ 1000", " big 605", " (2 files) 300", " (1 folders) 95"}));
  EXPECT_EQ(outline(2, 0), (Texts{"C:\\ 1000", " (2 folders) 700", " (2 files) 300"}));
  EXPECT_EQ(outline(0, 0), Texts{"C:\\ 1000"});

  EXPECT_EQ(text_of("treemap", {{"id", id_of("C:\\big")}, {"minFraction", 0.5}}),
            R"j([{"id":1,"parent":-1,"name":"big","size":605,"isDir":true,"ext":"","depth":0},)j"
            R"j({"id":2,"parent":0,"name":"film.MKV","size":600,"isDir":false,"ext":"mkv",)j"
            R"j("depth":1},{"id":null,"parent":0,"name":"(1 files)","size":5,"isDir":false,)j"
            R"j("ext":"","depth":1}])j");
}

TEST_F(DiskUsage, AVeryDeepTreeNeedsNoDeepStack) {
  constexpr uint64_t DEPTH = 30'000;
  core::VolumeBuilder deep("D:\\", core::VolumeKind::Walk);
  for (uint64_t key = core::ROOT_KEY + 1; key <= core::ROOT_KEY + DEPTH; ++key) {
    deep.push(key, key - 1, "d", {.size = 1, .is_dir = key < core::ROOT_KEY + DEPTH});
  }
  state->index.write()->commit_volume(std::move(deep));
  const json::Value args = {{"id", id_of("D:\\")}, {"maxNodes", 1'000'000}};
  EXPECT_THAT(text_of("treemap", args), testing::EndsWith(R"("depth":30000}])"));
  EXPECT_EQ(text_of("ext_stats", args), R"([{"ext":"","size":1,"count":1}])");
}

TEST_F(DiskUsage, ListsByIdThenByPath) {
  add_volume("D:\\");
  add("D:\\x", {.size = 2000});
  EXPECT_EQ(text_of("dir_children", {{"path", " "}}),
            R"({"id":null,"path":"","size":3000,"files":6,"children":[)"
            R"({"id":9,"name":"D:\\","isDir":true,"size":2000,"files":1,"ext":""},)"
            R"({"id":0,"name":"C:\\","isDir":true,"size":1000,"files":5,"ext":""}]})");

  const json::Value children = call("dir_children", {{"path", "c:"}})["children"];
  EXPECT_EQ(column(children, "name"), (Texts{"big", "a.txt", "B.", "small", "empty.d"}));
  EXPECT_EQ(column(children, "files"), (Texts{"2", "1", "1", "1", "0"}));
  EXPECT_EQ(column(children, "ext"), (Texts{"", "txt", "", "", ""}));

  const core::EntryId small = id_of("C:\\small");
  EXPECT_EQ(call("dir_children", {{"id", small}, {"path", "C:\\big"}})["path"], "C:\\small");
  state->index.write()->remove_path("C:\\small");
  EXPECT_EQ(call("dir_children", {{"id", small}, {"path", "C:\\big"}})["path"], "C:\\big");
  EXPECT_EQ(text_of("dir_children", {{"path", " C:\\small "}}),
            "error: not in the index: C:\\small");
  for (const auto* command : {"dir_children", "treemap", "ext_stats"}) {
    for (const core::EntryId id : {small, core::NO_ENTRY}) {
      EXPECT_EQ(text_of(command, {{"id", id}}),
                fmt::format("error: entry {} no longer exists", id));
    }
  }
}

TEST_F(DiskUsage, CountsFileTypesAndFoldsTheTail) {
  EXPECT_EQ(text_of("ext_stats", {{"id", 0}}),
            R"([{"ext":"mkv","size":605,"count":2},{"ext":"","size":245,"count":2},)"
            R"({"ext":"txt","size":150,"count":1}])");
  EXPECT_EQ(text_of("ext_stats", {{"id", id_of("C:\\a.txt")}}),
            R"([{"ext":"txt","size":150,"count":1}])");

  for (int n = 10; n < 47; ++n) add(fmt::format("C:\\f.{}", n), {.size = 2});
  EXPECT_EQ(call("ext_stats", {{"id", 0}}).back()["ext"], "46");
  add("C:\\one.two", {.size = 1});
  add("C:\\other.two", {.size = 1});
  add("C:\\last.z", {.size = 2});
  const json::Value stats = call("ext_stats", {{"id", 0}});
  EXPECT_EQ(stats.size(), 41U);
  EXPECT_EQ(stats[3]["ext"], "two");
  EXPECT_EQ(stats.back(), json::Value({{"ext", "other"}, {"size", 4}, {"count", 2}}));
}

}  // namespace
}  // namespace ruze::app
