// Turning the records of a scan into the entries of a volume.
#include <algorithm>
#include <span>
#include <utility>

#include "ruze-base/strings.h"
#include "ruze-core/index/index.h"
#include "ruze-core/index/index_log.h"
#include "ruze-core/support/parallel.h"
#include "ruze-core/support/spare_blocks.h"

namespace ruze::core {
namespace {

using Records = std::span<const BuilderRecord>;

// In place of the position of a parent's record.
constexpr uint32_t UNDER_ROOT = 0xFFFF'FFFE;
constexpr uint32_t MISSING = 0xFFFF'FFFF;

enum class Fate : uint8_t {
  Unvisited,
  Reachable,
  Orphan,    // its chain of parents ends nowhere, or in a circle
  OnWalk,    // on the chain that is being followed
  Excluded,  // the root's record, or one whose key a later record repeats
};

// Which records become entries, and under which other record.
class Placement {
 public:
  explicit Placement(Records records) : fates(records.size(), Fate::Unvisited) {
    map_keys(records);
    find_parents(records);
    decide_reachability();
  }

  size_t count(Fate fate) const { return std::ranges::count(fates, fate); }

  KeyMap positions;  // key to record
  std::vector<Fate> fates;
  BigVector<uint32_t> parents;
  size_t duplicate_keys = 0;

 private:
  void map_keys(Records records) {
    positions.reserve(records.size() + 1);
    positions.insert_all(records.size(), 0, [&](size_t at) { return records[at].key; });
    duplicate_keys = records.size() - positions.size();
    if (const auto root = positions.find(ROOT_KEY)) fates[*root] = Fate::Excluded;
    if (duplicate_keys == 0) return;
    pool::for_each_chunk(records.size(), [&](pool::Chunk chunk) {
      for (size_t at = chunk.begin; at < chunk.end; ++at) {
        if (positions.find(records[at].key) != at) fates[at] = Fate::Excluded;
      }
    });
  }

  void find_parents(Records records) {
    parents = parallel::generate(records.size(), [&](size_t at) {
      const uint64_t key = records[at].parent_key;
      return key == ROOT_KEY ? UNDER_ROOT : positions.find(key).value_or(MISSING);
    });
  }

  // Each walk upwards stops at the first record already decided, so all together take one pass.
  void decide_reachability() {
    std::vector<uint32_t> walk;
    for (uint32_t start = 0; start < fates.size(); ++start) {
      uint32_t at = start;
      for (; at < fates.size() && fates[at] == Fate::Unvisited; at = parents[at]) {
        fates[at] = Fate::OnWalk;
        walk.push_back(at);
      }
      const bool rooted = at == UNDER_ROOT || (at != MISSING && fates[at] == Fate::Reachable);
      for (const uint32_t walked : walk) fates[walked] = rooted ? Fate::Reachable : Fate::Orphan;
      walk.clear();
    }
  }
};

// The map from keys to records, reused as the map from keys to entries.
KeyMap into_key_map(Placement& placement, Records records, const EntryIds& entries, EntryId root) {
  KeyMap keys = std::move(placement.positions);
  keys.erase(ROOT_KEY);
  for (size_t at = 0; at < records.size(); ++at) {
    if (entries[at] == NO_ENTRY && placement.fates[at] != Fate::Excluded) {
      keys.erase(records[at].key);
    }
  }
  keys.renumber(entries);
  keys.insert(ROOT_KEY, root);
  return keys;
}

void log_commit(const Volume& volume, const Placement& placement) {
  const size_t orphans = placement.count(Fate::Orphan);
  if (orphans == 0 && placement.duplicate_keys == 0) {
    INDEX_LOG.info("volume {}: {} entries committed", volume.root, volume.entry_count);
  } else {
    INDEX_LOG.warn("volume {}: {} entries committed, {} orphans dropped, {} duplicate keys",
                   volume.root, volume.entry_count, orphans, placement.duplicate_keys);
  }
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): taken so that its memory goes with the call
VolumeId Index::commit_volume(VolumeBuilder builder) {
  ++generation_;
  const VolumeId id = claim_volume(builder);
  if (id == NO_VOLUME) return NO_VOLUME;
  caches_->name_order.lock()->invalidate();
  // The lists of a commit follow one another, each about as long as the last.
  const spare_blocks::KeptDuring reuse(slot_count() + builder.size());
  if (!fill_volume(id, builder)) {
    drop_volume(id);
    return NO_VOLUME;
  }
  maybe_compact();
  return id;
}

VolumeId Index::claim_volume(const VolumeBuilder& builder) {
  Volume fresh(builder.root(), builder.kind());
  if (const auto known = find_volume(builder.root())) {
    clear_volume_entries(*known);
    fresh.state = std::move(volumes_[*known]->state);
    volumes_[*known] = std::move(fresh);
    return *known;
  }
  const size_t id =
      std::ranges::find(volumes_, false, &std::optional<Volume>::has_value) - volumes_.begin();
  if (id == NO_VOLUME) {
    INDEX_LOG.error("too many volumes; {} not added", builder.root());
    return NO_VOLUME;
  }
  if (id == volumes_.size()) volumes_.emplace_back();
  volumes_[id] = std::move(fresh);
  return static_cast<VolumeId>(id);
}

bool Index::fill_volume(VolumeId id, const VolumeBuilder& builder) {
  Volume& volume = *volumes_[id];
  const Records records = builder.records();
  Placement placement(records);
  reserve_more(placement.count(Fate::Reachable) + 1, builder.name_bytes() + volume.root.size());

  const auto root_record = placement.positions.find(ROOT_KEY);
  EntryMeta root_meta = root_record ? records[*root_record].meta : EntryMeta{};
  root_meta.is_dir = true;
  const EntryId root = add_entry(id, ROOT_KEY, strip_trailing(volume.root, "\\"), root_meta);
  if (root == NO_ENTRY) return false;
  volume.root_entry = root;
  volume.entry_count = 1;

  std::vector<uint32_t> reachable;
  reachable.reserve(records.size());
  for (uint32_t at = 0; at < records.size(); ++at) {
    if (placement.fates[at] == Fate::Reachable) reachable.push_back(at);
  }
  const EntryIds added = add_entries(id, reachable.size(), [&](size_t at) {
    const BuilderRecord& record = records[reachable[at]];
    return NewEntry{record.key, builder.name(record), record.meta};
  });
  EntryIds entries = parallel::filled(records.size(), NO_ENTRY);
  for (size_t at = 0; at < reachable.size() && added[at] != NO_ENTRY; ++at) {
    entries[reachable[at]] = added[at];
    volume.note_key(records[reachable[at]].key);
    ++volume.entry_count;
  }
  for (size_t at = 0; at < records.size(); ++at) {
    if (entries[at] == NO_ENTRY) continue;
    const uint32_t parent = placement.parents[at];
    const bool has_parent = parent != UNDER_ROOT && entries[parent] != NO_ENTRY;
    link_child(has_parent ? entries[parent] : root, entries[at]);
  }
  volume.keys = into_key_map(placement, records, entries, root);
  log_commit(volume, placement);
  return true;
}

}  // namespace ruze::core
