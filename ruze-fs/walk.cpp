#include "ruze-fs/walk.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>

#include "ruze-base/channel.h"
#include "ruze-base/log.h"
#include "ruze-base/unicode.h"
#include "ruze-core/pool.h"
#include "ruze-fs/entry_meta.h"
#include "ruze-fs/helper_thread.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/volume_use.h"

namespace ruze::fs::walk {
namespace {

constexpr log::Target LOG{"ruze_fs::walk"};

constexpr uint64_t FIRST_KEY = 16;
constexpr uint64_t PROGRESS_STEP = 10'000;

struct WalkEntry {
  uint64_t key;
  uint64_t parent_key;
  std::string name;
  core::EntryMeta meta;
};

// The entries of one folder.
using Batch = std::vector<WalkEntry>;

class Exclusions {
 public:
  explicit Exclusions(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
      if (!folder.empty()) normalized_.push_back(normalize_path(folder));
    }
  }

  bool cover(std::string_view folder) const {
    if (normalized_.empty()) return false;
    const std::string path = normalize_path(folder);
    return std::ranges::any_of(normalized_, [&](const std::string& excluded) {
      return path.starts_with(excluded) &&
             (path.size() == excluded.size() || path[excluded.size()] == '\\' ||
              excluded.ends_with('\\'));
    });
  }

 private:
  std::vector<std::string> normalized_;
};

// What the jobs of one walk share.
struct WalkContext {
  const Exclusions exclusions;
  const StopFlag& stop;
  const Progress& progress;
  const BeforeListing& before_listing;
  std::atomic<uint64_t> next_key = FIRST_KEY;
  std::atomic<uint64_t> entry_count = 0;
  std::atomic<bool> let_go = false;  // the volume is being removed, locked or dismounted
  Channel<Batch> batches = Channel<Batch>();
};

void send_batch(WalkContext& context, Batch batch) {
  if (batch.empty()) return;
  const uint64_t before = context.entry_count.fetch_add(batch.size());
  const uint64_t after = before + batch.size();
  if (before / PROGRESS_STEP != after / PROGRESS_STEP) context.progress(after);
  context.batches.send(std::move(batch));
}

bool lets_go(const Result<>& result) {
  return !result && result.error().os_code() == platform::os_code::DeviceRemoved;
}

void walk_dir(tbb::task_group& jobs, WalkContext& context, const platform::Folder& folder,
              const std::string& path, uint64_t folder_key) {
  if (context.stop.requested() || context.let_go) return;
  // Taken before the hook, so that a volume let go meanwhile waits for the listing to end.
  const Result<platform::VolumeUse> use = platform::VolumeUse::enter(folder.volume());
  if (!use) {
    context.let_go = true;
    return;
  }
  if (context.before_listing) context.before_listing(path, folder);
  Batch batch;
  const Result<> listed = folder.list([&](platform::DirEntry&& entry) {
    std::string subfolder;
    if (entry.info.is_dir()) {
      subfolder = platform::join_path(path, entry.name);
      if (context.exclusions.cover(subfolder)) return true;
    }
    const uint64_t key = context.next_key++;
    if (entry.contents) {
      jobs.run([&jobs, &context, key, contents = std::move(*entry.contents),
                subfolder = std::move(subfolder)] {
        walk_dir(jobs, context, contents, subfolder, key);
      });
    }
    batch.push_back({key, folder_key, std::move(entry.name), entry_meta(entry.info)});
    return true;
  });
  if (lets_go(listed)) context.let_go = true;
  if (!listed) LOG.debug("walk: skipping {}: {}", path, listed.error());
  send_batch(context, std::move(batch));
}

void walk_thread_main(WalkContext& context, const platform::Folder& root, std::string_view path) {
  core::pool::run_blocking([&] {
    tbb::task_group jobs;
    jobs.run_and_wait([&] { walk_dir(jobs, context, root, std::string(path), core::ROOT_KEY); });
  });
}

Result<platform::Folder> listable_folder(std::string_view path) {
  platform::Folder folder = TRY(platform::Folder::at(path));
  TRY(folder.list([](platform::DirEntry&& /*entry*/) { return false; }));
  return folder;
}

}  // namespace

Result<> walk_volume(std::string_view root, core::VolumeBuilder& builder,
                     const std::vector<std::string>& exclusions, const StopFlag& stop,
                     const Progress& progress, const BeforeListing& before_listing) {
  const platform::Folder folder = TRY(with_context(listable_folder(root), "cannot read {}", root));
  WalkContext context{Exclusions(exclusions), stop, progress, before_listing};
  HelperThread walker([&] { walk_thread_main(context, folder, root); },
                      [&] { context.batches.close(); });
  while (const std::optional<Batch> batch = context.batches.receive()) {
    for (const WalkEntry& entry : *batch) {
      builder.push(entry.key, entry.parent_key, entry.name, entry.meta);
    }
  }
  walker.join();
  if (stop.requested()) return fail("walk of {} cancelled", root);
  if (context.let_go) {
    return fail(platform::os_error(platform::os_code::DeviceRemoved)
                    .context(fmt::format("walk of {} stopped", root)));
  }
  progress(context.entry_count);
  return {};
}

std::string normalize_path(std::string_view path) {
  std::string normal = to_lower(path);
  std::ranges::replace(normal, '/', '\\');
  while (normal.size() > 1 && normal.ends_with('\\') && !normal.ends_with(":\\")) normal.pop_back();
  return normal;
}

}  // namespace ruze::fs::walk
