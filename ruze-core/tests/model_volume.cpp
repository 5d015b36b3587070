#include <algorithm>
#include <utility>

#include "ruze-core/tests/model.h"
#include "ruze-core/util.h"

namespace ruze::core::model {

Volume::Volume(const std::string& root, const std::vector<Record>& scan) {
  std::map<uint64_t, Record> latest;
  for (const Record& record : scan) latest.insert_or_assign(record.key, record);
  records[ROOT_KEY] = {ROOT_KEY, 0, root.substr(0, root.size() - 1), latest[ROOT_KEY].meta};
  records[ROOT_KEY].meta.is_dir = true;
  for (size_t placed = 0; placed < records.size();) {
    placed = records.size();
    for (const auto& [key, record] : latest) {
      if (records.contains(record.parent_key)) records.emplace(key, record);
    }
  }
  next_key = records.rbegin()->first + 1;
}

void Volume::upsert(const Record& change) {
  const bool has_parent = records.contains(change.parent_key);
  Record& record = records.try_emplace(change.key, Record{change.key, ROOT_KEY}).first->second;
  record.meta = change.meta;
  if (change.key == ROOT_KEY) {
    record.meta.is_dir = true;
    return;
  }
  record.name = change.name;
  record.waits_for = has_parent ? std::nullopt : std::optional(change.parent_key);
  move(change.key, has_parent ? change.parent_key : ROOT_KEY);
  next_key = std::max(next_key, change.key + 1);
  for (auto& [key, other] : records) {
    if (other.waits_for != change.key) continue;
    other.waits_for.reset();
    move(key, change.key);
  }
}

void Volume::move(uint64_t key, uint64_t parent_key) {
  if (key == parent_key) return;
  records[key].parent_key = is_within(parent_key, key) ? ROOT_KEY : parent_key;
}

void Volume::remove(uint64_t key) {
  if (key == ROOT_KEY) return;
  std::vector<uint64_t> doomed;
  for (const auto& [other, record] : records) {
    if (is_within(other, key)) doomed.push_back(other);
  }
  for (const uint64_t other : doomed) records.erase(other);
}

void Volume::upsert_path(const std::vector<std::string>& components, const EntryMeta& meta) {
  uint64_t parent = ROOT_KEY, current = ROOT_KEY;
  for (const std::string& name : components) {
    const std::vector<uint64_t> known = children_named(current, name);
    parent = std::exchange(current, known.empty() ? next_key : known.front());
    if (known.empty()) records[next_key++] = {current, parent, name, {.is_dir = true}};
  }
  const bool has_children = std::ranges::any_of(
      records, [&](const auto& record) { return record.second.parent_key == current; });
  if (!meta.is_dir && has_children && current != ROOT_KEY) {
    remove(current);
    current = next_key++;
    records[current] = {current, parent};
  }
  records[current].name = components.back();
  records[current].meta = meta;
}

bool Volume::is_within(uint64_t key, uint64_t top) const {
  return key == top || (key != ROOT_KEY && is_within(records.at(key).parent_key, top));
}

std::vector<uint64_t> Volume::children_named(uint64_t parent, const std::string& name) const {
  std::vector<uint64_t> exact, other_case;
  for (const auto& [key, record] : records) {
    if (record.parent_key != parent) continue;
    if (record.name == name) {
      exact.push_back(key);
    } else if (util::fold_case(record.name) == util::fold_case(name)) {
      other_case.push_back(key);
    }
  }
  return exact.empty() ? other_case : exact;
}

}  // namespace ruze::core::model
