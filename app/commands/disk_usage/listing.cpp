#include "app/commands/disk_usage/listing.h"

#include <algorithm>

#include "app/commands/entries.h"
#include "app/lookup.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

std::vector<DirChild> order_dir_children(const core::Index& index, const core::Totals& totals,
                                         const std::vector<core::EntryId>& ids) {
  struct Key {
    uint64_t size;
    std::string lower_name;
    core::EntryId id;
  };
  std::vector<Key> keys;
  keys.reserve(ids.size());
  for (const core::EntryId id : ids) {
    keys.push_back({totals.size_of(id), to_lower(display_name(index, id)), id});
  }
  std::ranges::stable_sort(keys, [](const Key& a, const Key& b) {
    return a.size != b.size ? a.size > b.size : a.lower_name < b.lower_name;
  });

  std::vector<DirChild> children;
  children.reserve(keys.size());
  for (const auto& [size, lower_name, id] : keys) {
    children.push_back({id, std::string(display_name(index, id)), index.entry(id).is_dir(), size,
                        totals.file_count_of(id), lower_extension(index, id)});
  }
  return children;
}

DirListing list_entry(const core::Index& index, core::EntryId id) {
  const auto totals = index.totals();
  std::vector<core::EntryId> children;
  for (const core::EntryId child : index.children(id)) children.push_back(child);
  return {id, index.entry_path(id), totals->size_of(id), totals->file_count_of(id),
          order_dir_children(index, *totals, children)};
}

DirListing list_volumes(const core::Index& index) {
  std::vector<core::EntryId> roots;
  for (const core::VolumeInfo& volume : index.volumes()) roots.push_back(volume.root_entry);
  DirListing listing{.children = order_dir_children(index, *index.totals(), roots)};
  for (const DirChild& root : listing.children) {
    listing.size += root.size;
    listing.files += root.files;
  }
  return listing;
}

}  // namespace

void write_json(json::Writer& out, const DirChild& child) {
  out.begin_object().member("id", child.id).member("name", child.name);
  out.member("isDir", child.is_dir).member("size", child.size).member("files", child.files);
  out.member("ext", child.ext).end_object();
}

void write_json(json::Writer& out, const DirListing& listing) {
  out.begin_object().member("id", listing.id).member("path", listing.path);
  out.member("size", listing.size).member("files", listing.files);
  out.member("children", listing.children).end_object();
}

Result<DirListing> dir_children(const core::Index& index, std::string_view path,
                                std::optional<core::EntryId> id) {
  if (id && (index.is_live(*id) || is_blank(path))) {
    TRY(require_live(index, *id));
    return list_entry(index, *id);
  }
  if (is_blank(path)) return list_volumes(index);
  const auto found = lookup_path_lenient(index, path);
  if (!found) return fail("not in the index: {}", trim(path));
  return list_entry(index, *found);
}

}  // namespace ruze::app
