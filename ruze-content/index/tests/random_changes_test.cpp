// Real files change at random while the indexer works on them and a search runs beside it.

#include <map>
#include <random>
#include <thread>

#include "ruze-content/index/shared.h"
#include "ruze-content/index/tests/test_database.h"
#include "ruze-platform/file.h"

namespace ruze::content::indexer {
namespace {

using test::ok;

class ContentRandomChanges : public testing::TestWithParam<unsigned>, public TestDatabase {
 protected:
  void change_something() {
    const std::string folder = fmt::format(R"(Docs\Folder{})", pick(3));
    const std::string name = fmt::format(R"({}\File{}.txt)", folder, pick(8));
    const size_t choice = pick(100);
    if (choice < 50) return offer(name, new_version(name));
    if (choice < 55) return offer(name, {dir / name, ++clock, UINT64_MAX});
    if (choice < 67) return remove(name);
    if (choice < 70) return remove(folder + '\\');
    if (choice < 88) return put_back(name);
    if (choice < 94) return change_unnoticed(name);
    if (choice < 97) ok(index::clear(*index));
    sync();
  }

  void sync() {
    Candidates request{.roots = Texts{dir / "Docs"}};
    for (const auto& [name, doc] : files) request.items.push_back(doc);
    indexer.send(std::move(request));
  }

  void expect_database_equals_files() {
    Texts expected;
    for (const auto& [name, doc] : files) {
      if (doc.size == UINT64_MAX) continue;
      expected.push_back(fmt::format("{} {} {}", doc.path, doc.mtime, text_of(doc.mtime)));
      EXPECT_EQ(found(text_of(doc.mtime)), Texts{path_key(doc.path)});
    }
    EXPECT_EQ(rows("SELECT concat_ws(' ', display_path, mtime, head) FROM files ORDER BY path"),
              expected);
    EXPECT_EQ(found("version*").size(), expected.size());
    expect_sound();
  }

  size_t pick(size_t choices) { return random() % choices; }

  ContentIndexer indexer{std::make_unique<Shared>(index, 1), 4};

 private:
  static std::string text_of(int64_t mtime) { return fmt::format("version{}", mtime); }

  ContentCandidate new_version(const std::string& name) {
    ++clock;
    return {dir / name, clock, text_of(clock).size()};
  }

  // A version takes the place of the one before whole, as saving programs do. Written over in
  // place, a file that the indexer is reading could give it half a text under a time that does not
  // change here, as a disk's would, and it would rightly never be read again.
  void write(const std::string& name, const ContentCandidate& doc) {
    const std::string fresh = dir.write(name + ".new", text_of(doc.mtime));
    if (dir.has(name))
      ok(platform::rename(dir / name, dir / fmt::format("replaced{}", ++replaced)));
    ok(platform::rename(fresh, dir / name));
    if (const auto old = files.find(name); old != files.end()) earlier[name] = old->second;
    files[name] = doc;
  }

  void offer(const std::string& name, ContentCandidate doc) {
    write(name, doc);
    indexer.send(Candidates{{std::move(doc)}});
  }

  // The files move out of the way, as Windows keeps the name of a deleted file that is open.
  void delete_files(const std::string& prefix) {
    std::erase_if(files, [&](const auto& file) {
      if (!file.first.starts_with(prefix)) return false;
      ok(platform::rename(file.second.path, dir / fmt::format("deleted{}", ++clock)));
      earlier[file.first] = file.second;
      return true;
    });
  }

  void remove(const std::string& prefix) {
    delete_files(prefix);
    indexer.send(Removed{{dir / prefix}});
  }

  // The version before the last change or removal returns, with the time it had.
  void put_back(const std::string& name) {
    if (earlier.contains(name)) offer(name, earlier[name]);
  }

  void change_unnoticed(const std::string& name) {
    pick(2) ? write(name, new_version(name)) : delete_files(name);
    sync();
  }

  std::mt19937 random{GetParam()};
  int64_t clock = 0;
  size_t replaced = 0;
  std::map<std::string, ContentCandidate> files, earlier;  // by name
};

TEST_P(ContentRandomChanges, EndWithADatabaseEqualToTheFiles) {
  const std::jthread searches([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      ASSERT_EQ(test::error_of(index::duvoro(*index, "version*", 5)), "(no error)");
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 40 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    for (size_t changes = 1 + pick(40); changes > 0; --changes) change_something();
    const uint64_t done = settled(indexer).done;
    expect_database_equals_files();

    sync();
    EXPECT_EQ(settled(indexer).done, done) << "an unchanged sync extracted something";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ContentRandomChanges, testing::Values(1, 2, 3));

}  // namespace
}  // namespace ruze::content::indexer
