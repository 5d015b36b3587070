// From entries to paths and back.
#include <algorithm>

#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-core/index/index.h"
#include "ruze-core/index/path_writer.h"
#include "ruze-core/util.h"

namespace ruze::core {
namespace {

// A root without its last backslash, which a path to the root itself may lack.
std::string_view stem_of(std::string_view root) {
  const std::string_view stem = strip_trailing(root, "\\");
  return stem.empty() ? root : stem;
}

// The size of what follows `stem` in `path`, if the stem is all of its first components.
std::optional<size_t> size_after(std::string_view path, std::string_view stem) {
  const auto rest = util::strip_prefix_ignore_case(path, stem);
  // With the stem C:, both C: and C:\a match, but C:a does not. A stem that still ends in a
  // backslash needs none after it.
  if (!rest || !(rest->empty() || rest->starts_with('\\') || stem.ends_with('\\'))) {
    return std::nullopt;
  }
  return rest->size();
}

}  // namespace

std::string Index::entry_path(EntryId id) const {
  if (!is_live(id)) return {};
  // The text lives in the temporary writer, so it is copied out before that goes.
  return std::string(PathWriter(*this, PathWriter::Form::Stored).write_entry_path(id));
}

std::optional<std::string_view> Index::entry_extension(EntryId id) const {
  if (!is_live(id) || entry(id).is_dir()) return std::nullopt;
  return util::extension_of(name(id));
}

std::optional<EntryId> Index::lookup_path(std::string_view path) const {
  const std::optional<ResolvedPath> resolved = resolve_root(path);
  if (!resolved) return std::nullopt;
  std::optional<EntryId> current = volumes_[resolved->volume]->root_entry;
  // Without components the path names the root itself, whose entry is then the answer.
  for (const std::string_view component : resolved->components) {
    current = child_tables_.find(*this, *current, component).either();
    if (!current) break;
  }
  return current;
}

std::optional<EntryId> Index::lookup_key(VolumeId volume_id, uint64_t key) const {
  const Volume* used = volume(volume_id);
  return used ? used->keys.find(key) : std::nullopt;
}

std::optional<Index::ResolvedPath> Index::resolve_root(std::string_view path) const {
  path = trim(path);
  std::string backslashed(path);
  std::ranges::replace(backslashed, '/', '\\');

  std::optional<ResolvedPath> resolved;
  size_t longest = 0, start = 0;
  for (size_t id = 0; id < volumes_.size(); ++id) {
    if (!volumes_[id]) continue;
    const std::string_view stem = stem_of(volumes_[id]->root);
    // The longest stem wins, so a volume whose root lies inside another's gets the paths below it;
    // of equal stems the lowest id is kept.
    if (resolved && stem.size() <= longest) continue;
    if (const auto rest_size = size_after(backslashed, stem)) {
      resolved = ResolvedPath{static_cast<VolumeId>(id)};
      longest = stem.size();
      // Counted from the end, since a prefix matched without regard to case need not have the
      // stem's length in bytes.
      start = path.size() - *rest_size;
    }
  }
  if (!resolved) return std::nullopt;

  for (const std::string_view piece : split(std::string_view(backslashed).substr(start), '\\')) {
    if (piece == "." || piece == "..") return std::nullopt;
    if (piece.empty()) continue;
    // backslashed dies with this call, so the component is cut from path at the same offset, which
    // fits because the slashes were replaced byte for byte. The views last only as long as the
    // caller's text.
    resolved->components.push_back(path.substr(piece.data() - backslashed.data(), piece.size()));
  }
  return resolved;
}

}  // namespace ruze::core
