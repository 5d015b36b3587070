#include <gmock/gmock.h>

#include "ruze-core/index/path_writer.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/tests/fixtures.h"
#include "ruze-platform/thread.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::core {
namespace {

using namespace fixtures;
using test::ok;

constexpr uint64_t TOP_KEY = 10;

// Folders named "d", each inside the last, and a file at the bottom, which the scan reports first.
Index chain_of(uint64_t depth) {
  VolumeBuilder builder("C:", VolumeKind::Ntfs);
  builder.push(TOP_KEY + depth, TOP_KEY + depth - 1, "bottom.txt", {.size = 42});
  for (uint64_t key = TOP_KEY; key < TOP_KEY + depth; ++key) {
    builder.push(key, key == TOP_KEY ? ROOT_KEY : key - 1, "d", FOLDER);
  }
  Index index;
  index.commit_volume(std::move(builder));
  return index;
}

void use_a_deep_tree() {
  constexpr size_t DEPTH = 30'000;
  const test::TempDir dir;
  ok(persist::save_index(chain_of(DEPTH), dir / "index.bin"));
  Index index = ok(persist::load_index(dir / "index.bin"));

  const EntryId bottom = index.lookup_key(0, TOP_KEY + DEPTH).value();
  const std::string path = index.entry_path(bottom);
  EXPECT_EQ(path.size(), 3 + 2 * DEPTH + 10);
  EXPECT_EQ(index.lookup_path(path), bottom);
  EXPECT_EQ(search(index, "size:42 infolder:C:\\d").size(), DEPTH);
  EXPECT_EQ(search(index, "d\\d").size(), DEPTH);
  EXPECT_EQ(search(index, "", {.sort = SortKey::Path}).back(), bottom);

  index.remove_path("C:\\d");
  EXPECT_EQ(index.live_entries(), 1u);
  EXPECT_TRUE(index.upsert_path(path, {}));
  EXPECT_EQ(index.live_entries(), DEPTH + 2);
}

TEST(Depth, ThirtyThousandLevelsFitASmallStack) {
  ok(ok(platform::Thread::spawn("", use_a_deep_tree, size_t{2} << 20)).join());
}

TEST(Depth, BeyondTheLimitAPathIsCutButNoCircleIsMade) {
  constexpr size_t DEPTH = MAX_PATH_DEPTH + 10;
  Index index = chain_of(DEPTH);
  const EntryId bottom = index.lookup_key(0, TOP_KEY + DEPTH).value();
  EXPECT_EQ(index.entry_path(bottom).size(), 2 * MAX_PATH_DEPTH + 10);
  // A writer that keeps the last path cuts each at its own place.
  PathWriter paths(index, PathWriter::Form::Stored);
  const EntryId above = index.entry(bottom).parent;
  for (const EntryId id : {bottom, above, bottom, index.entry(above).parent, at(index, "C:\\d")}) {
    EXPECT_EQ(paths.write_entry_path(id), index.entry_path(id));
  }
  EXPECT_EQ(search(index, "c:\\").size(), MAX_PATH_DEPTH + 1);
  EXPECT_EQ(index.path_order()->at(*index.lookup_key(0, TOP_KEY + MAX_PATH_DEPTH - 1)),
            MAX_PATH_DEPTH);
  EXPECT_EQ(index.path_order()->at(*index.lookup_key(0, TOP_KEY + MAX_PATH_DEPTH)), NO_RANK);

  index.upsert(0, TOP_KEY, TOP_KEY + DEPTH - 1, "d", FOLDER);
  EXPECT_EQ(index.totals()->size_of(at(index, "C:")), 42u);
}

}  // namespace
}  // namespace ruze::core
