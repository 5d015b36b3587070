#include "ruze-core/index/name_order.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-core/natord.h"
#include "ruze-core/support/parallel.h"

namespace ruze::core {
namespace {

// Up to a quarter of the order and so many more changes are patched in.
constexpr size_t ALWAYS_PATCHED = 1024;
constexpr size_t BISECTIONS_PER_CHUNK = 256;

// Settles most comparisons of a full sort without a look at the names, which lie all over memory.
struct NameKey {
  uint64_t prefix_high;
  uint64_t prefix_low;
  EntryId entry;
  bool is_file;
};

// The prefix is the first 16 bytes as a number. It stops at a digit, where the natural order takes
// over, and goes on with '0', which compares with any other byte as every digit does.
NameKey name_key(const Slab& slab, EntryId id) {
  const std::string_view name = slab.folded_name(id);
  unsigned __int128 prefix = 0;
  bool in_digits = false;
  for (size_t at = 0; at < sizeof prefix; ++at) {
    const char byte = at < name.size() ? name[at] : '\0';
    in_digits = in_digits || ascii::is_digit(byte);
    prefix = prefix << 8 | static_cast<uint8_t>(in_digits ? '0' : byte);
  }
  return {static_cast<uint64_t>(prefix >> 64), static_cast<uint64_t>(prefix), id,
          !slab.folders().contains(id)};
}

// The members of `ids` in name order.
EntryIds sorted_by_name(const Slab& slab, const BitSet& ids) {
  auto keys =
      parallel::gather(ids, slab.slot_count(), [&](size_t id) { return name_key(slab, id); });
  parallel::sort(keys, [&](const NameKey& a, const NameKey& b) {
    if (a.is_file != b.is_file) return b.is_file;
    if (a.prefix_high != b.prefix_high) return a.prefix_high < b.prefix_high;
    if (a.prefix_low != b.prefix_low) return a.prefix_low < b.prefix_low;
    return compare_names(slab, a.entry, b.entry) < 0;
  });
  return parallel::generate(keys.size(), [&](size_t at) { return keys[at].entry; });
}

// Two lists in name order as one. Only the entries of `few` are ever compared.
EntryIds merged(const Slab& slab, const EntryIds& many, const EntryIds& few) {
  const auto less = [&](EntryId a, EntryId b) { return compare_names(slab, a, b) < 0; };
  const auto place_of = [&](size_t at) -> size_t {
    return at + (std::ranges::lower_bound(many, few[at], less) - many.begin());
  };
  const auto places = parallel::generate(few.size(), place_of, BISECTIONS_PER_CHUNK);
  EntryIds all(many.size() + few.size());
  pool::for_each_chunk(all.size(), [&](pool::Chunk chunk) {
    size_t placed = std::ranges::lower_bound(places, chunk.begin) - places.begin();
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      all[at] = placed < few.size() && places[placed] == at ? few[placed++] : many[at - placed];
    }
  });
  return all;
}

EntryIds patched(const Slab& slab, const EntryIds& old_order, const BitSet& changed) {
  BitSet unchanged = slab.live();
  for (size_t at = 0; at < unchanged.word_count(); ++at) unchanged.word(at) &= ~changed.word(at);
  return merged(slab, parallel::filter(old_order, unchanged), sorted_by_name(slab, changed));
}

BigVector<uint32_t> ranks_of(const EntryIds& order, size_t slot_count) {
  auto ranks = parallel::filled(slot_count, NO_RANK);
  pool::for_each_chunk(order.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) ranks[order[at]] = at;
  });
  return ranks;
}

}  // namespace

std::strong_ordering compare_names(const Slab& slab, EntryId a, EntryId b) {
  const BitSet& folders = slab.folders();
  if (const auto order = folders.contains(b) <=> folders.contains(a); order != 0) return order;
  if (const auto order = natord::compare(slab.folded_name(a), slab.folded_name(b)); order != 0) {
    return order;
  }
  if (const auto order = slab.name(a).compare(slab.name(b)) <=> 0; order != 0) return order;
  return a <=> b;
}

void NameOrderCache::note_changed(EntryId id) {
  if (id / BitSet::WORD_BITS >= changed_.word_count()) changed_.resize(size_t{id} + 1);
  changed_.insert(id);
  stale_ = true;
}

std::shared_ptr<const NameOrder> NameOrderCache::current(const Slab& slab) {
  if (built_ && !stale_) return built_;
  changed_.resize(slab.slot_count());
  for (size_t at = 0; at < changed_.word_count(); ++at) changed_.word(at) &= slab.live().word(at);

  NameOrder fresh;
  const bool patch = built_ && changed_.count() <= built_->order.size() / 4 + ALWAYS_PATCHED;
  fresh.order = patch ? patched(slab, built_->order, changed_) : sorted_by_name(slab, slab.live());
  fresh.ranks = ranks_of(fresh.order, slab.slot_count());
  built_ = std::make_shared<const NameOrder>(std::move(fresh));
  changed_ = {};
  stale_ = false;
  return built_;
}

}  // namespace ruze::core
