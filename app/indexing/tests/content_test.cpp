#include "app/indexing/change_batch.h"
#include "app/indexing/tests/fixture.h"
#include "ruze-base/unicode.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"

namespace ruze::app {
namespace {

using testing::ElementsAre;

constexpr core::EntryMeta FOLDER{.is_dir = true};
const ContentConfig CONFIG{.roots = {R"(d:\home\docs\)"}, .extensions = {"txt", "pdf", "zzz"}};

enum Key : uint64_t { HOME = 20, DOCS, OTHER, INSIDE, OUTSIDE, NEW };

core::Index small_drive() {
  core::VolumeBuilder builder(R"(D:\)", core::VolumeKind::Ntfs);
  builder.push(HOME, core::ROOT_KEY, "Home", FOLDER);
  builder.push(DOCS, HOME, "Docs", FOLDER);
  builder.push(OTHER, HOME, "Docs2", FOLDER);
  builder.push(INSIDE, DOCS, "in.txt", {});
  builder.push(OUTSIDE, OTHER, "out.txt", {});
  core::Index index;
  index.commit_volume(std::move(builder));
  return index;
}

// "-removed +changed sync", with the paths from the content root on.
std::string summary(const ContentChanges& changes) {
  std::vector<std::string> words;
  for (const std::string& path : changes.removed) words.push_back('-' + path);
  for (const auto& document : changes.changed) words.push_back('+' + document.path);
  if (changes.folders_changed) words.emplace_back("sync");
  return replace_all(join(words, " "), R"(D:\Home\Docs\)", "");
}

TEST(ContentConfig, RootsAreTheFoldersAndTheMarkedSharesEachOnce) {
  Settings settings{
      .smb = {{R"(\\a\docs)", true, 5, true}, {R"(\\a\off)", false, 5, true}, {R"(\\a\plain)"}},
      .content = {.folders = {R"(C:\Žiema)", R"(c:\žiema\)", R"(D:\)"}},
  };
  EXPECT_THAT(content_roots(settings), ElementsAre());
  settings.content.enabled = true;
  EXPECT_THAT(content_roots(settings), ElementsAre(R"(C:\Žiema\)", R"(D:\)", R"(\\a\docs\)"));
}

TEST(ContentConfig, AnExtensionMustBeListedAndHaveAnExtraction) {
  EXPECT_TRUE(CONFIG.content_extension_allowed("a.b.PDF"));
  for (const char* name : {"notes.zzz", "letter.docx", "pdf", "archive.pdf."}) {
    EXPECT_FALSE(CONFIG.content_extension_allowed(name)) << name;
  }
}

TEST(ContentChanges, FromTheJournal) {
  using enum fs::UsnChange::Kind;
  const std::pair<fs::UsnChange, std::string> cases[] = {
      {{Upsert, NEW, DOCS, "new.pdf"}, "+new.pdf"},
      {{Upsert, NEW, DOCS, "new.exe"}, ""},
      {{Upsert, NEW, OTHER, "new.pdf"}, ""},
      {{Upsert, INSIDE, DOCS, "renamed.txt"}, "-in.txt +renamed.txt"},
      {{Upsert, INSIDE, DOCS, "IN.txt"}, "+IN.txt"},
      {{Upsert, INSIDE, OTHER, "in.txt"}, "-in.txt"},
      {{Upsert, OUTSIDE, DOCS, "out.txt"}, "+out.txt"},
      {{Upsert, HOME, core::ROOT_KEY, "Away", FOLDER}, "sync"},
      {{Upsert, OTHER, DOCS, "Docs2", FOLDER}, "sync"},
      {{Upsert, OTHER, HOME, "Docs3", FOLDER}, ""},
      {{Remove, INSIDE}, "-in.txt"},
      {{Remove, HOME}, "sync"},
      {{Remove, OTHER}, ""},
      {{Remove, NEW}, ""},
  };
  for (const auto& [change, expected] : cases) {
    core::Index index = small_drive();
    EXPECT_EQ(summary(apply_usn_batch(index, 0, {&change, 1}, CONFIG)), expected)
        << change.key << ' ' << change.name;
    EXPECT_EQ(index.lookup_key(0, change.key).has_value(), change.kind == Upsert);
  }
}

TEST(ContentChanges, FromTheWatcher) {
  using enum fs::FsChange::Kind;
  const std::pair<fs::FsChange, std::string> cases[] = {
      {{Upsert, R"(D:\Home\Docs\new.pdf)"}, "+new.pdf"},
      {{Upsert, R"(D:\Home\Docs\a.txt\new)"}, ""},
      {{Upsert, R"(D:\Home\Docs2\new.pdf)"}, ""},
      {{Upsert, R"(D:\Home\Docs\sub)", FOLDER}, "sync"},
      {{Remove, R"(D:\Home\Docs\in.txt)"}, "-in.txt"},
      {{Remove, R"(D:\Home\Docs\unknown.txt)"}, ""},
      {{Remove, R"(D:\Home)"}, "sync"},
      {{Remove, R"(D:\Home\Docs2)"}, ""},
  };
  for (const auto& [change, expected] : cases) {
    core::Index index = small_drive();
    fs::FolderListings listings;
    const AppliedBatch applied = apply_change_batch(index, {&change, 1}, CONFIG, listings);
    EXPECT_EQ(summary(applied.content), expected) << change.path;
    EXPECT_EQ(applied.count, 1u);
    EXPECT_EQ(index.lookup_path(change.path).has_value(), change.kind == Upsert);
  }
}

// What the watcher says of a twin in other letter case is noted for that twin alone: the index
// may hold the other one, a file or a folder with documents of its own.
TEST(ContentChanges, FromTheWatcherNameWhatTheIndexRemoved) {
  using enum fs::FsChange::Kind;
  const test::TempDir dir;
  dir.write(R"(Docs\Pod.txt)");
  dir.write(R"(Docs\Sub\a.txt)");
  dir.write(R"(Docs\pod.txt)");
  const bool twins = test::ok(platform::list_dir(dir / "Docs")).size() == 3;
  test::ok(platform::remove_tree(dir / R"(Docs\pod.txt)"));
  const ContentConfig config{.roots = {to_lower(dir / "docs\\")}, .extensions = {"txt"}};
  const struct {
    fs::FsChange change;
    std::string on_twins, on_one;  // where the folder tells letter case apart, and where not
  } cases[] = {
      {{Remove, dir / R"(Docs\pod.txt)"}, "", "-Pod.txt"},
      {{Remove, dir / R"(Docs\sub)"}, "", "sync"},
      {{Remove, dir / R"(Docs\Pod.txt)"}, "-Pod.txt", "-Pod.txt"},
  };
  for (const auto& [change, on_twins, on_one] : cases) {
    core::VolumeBuilder builder(dir.path(), core::VolumeKind::Walk);
    builder.push(16, core::ROOT_KEY, "Docs", FOLDER);
    builder.push(17, 16, "Pod.txt", {});
    builder.push(18, 16, "Sub", FOLDER);
    builder.push(19, 18, "a.txt", {});
    core::Index index;
    index.commit_volume(std::move(builder));
    fs::FolderListings listings(true);
    const std::string noted =
        summary(apply_change_batch(index, {&change, 1}, config, listings).content);
    EXPECT_EQ(replace_all(noted, dir / R"(Docs\)", ""), twins ? on_twins : on_one) << change.path;
  }
}

using ContentIndexer = StateFixture;

TEST_F(ContentIndexer, IsKeptRestartedAndStoppedAsTheSettingsChange) {
  const auto apply = [&](const ContentSettings& settings) {
    state->content_sync_requested = false;
    state->settings.write()->content = settings;
    start_content_indexer(*state);
    return *state->content_indexer.lock();
  };
  dir.write(R"(data\content.db\in the way)");
  EXPECT_FALSE(apply({.enabled = true}));
  EXPECT_TRUE(log.contains("ERROR [krv_duvoro::indexer] cannot open content index: "));
  test::ok(platform::rename(dir / "data", dir / "aside"));

  const auto first = apply({.enabled = true});
  ASSERT_TRUE(first);
  EXPECT_EQ(apply({.enabled = true, .folders = {R"(D:\Docs)"}}), first);
  EXPECT_TRUE(state->content_sync_requested);

  const auto restarted = apply({.enabled = true, .max_file_mb = 1});
  ASSERT_TRUE(restarted);
  EXPECT_NE(restarted, first);
  EXPECT_EQ(restarted->database, first->database);

  EXPECT_FALSE(apply({}));
  EXPECT_FALSE(apply({}));
  EXPECT_EQ(times_logged("content indexer started"), 2);
  EXPECT_EQ(times_logged("content indexer stopped"), 1);
}

}  // namespace
}  // namespace ruze::app
