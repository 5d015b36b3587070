#include <string>
#include <utility>
#include <vector>

#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-platform/file.h"

namespace ruze::core::persist {
namespace {

// Entry records go to the checksum and the file in long runs.
constexpr size_t STAGED_SIZE = size_t{1} << 18;
// Keeps the entry count below NO_PARENT.
constexpr uint32_t MAX_POSITION = 0xFFFF'FFFD;

class IndexSaver {
 public:
  IndexSaver(const Index& index, platform::File& file) : index_(index), file_(file) {}

  Result<> save() {
    TRY(file_.write_all(MAGIC));
    std::vector<VolumeInfo> volumes = index_.volumes();
    std::erase_if(volumes,
                  [&](const VolumeInfo& info) { return !index_.is_live(info.root_entry); });
    put(VERSION);
    put(static_cast<uint32_t>(volumes.size()));
    for (const VolumeInfo& info : volumes) TRY(put_volume(info.id, *index_.volume(info.id)));
    TRY(flush());
    put(checksum_.finish());
    return file_.write_all(staged_);
  }

 private:
  Result<> put_volume(VolumeId id, const Volume& volume) {
    put(id);
    put(volume.kind);
    TRY(put_blob(volume.root));
    put(volume.next_key);
    put(uint8_t{volume.state.has_value()});
    if (volume.state) TRY(put_blob(*volume.state));
    const std::vector<Placed> tree = TRY(number_tree(volume.root_entry));
    put(static_cast<uint32_t>(tree.size()));
    for (const auto& [entry_id, parent] : tree) {
      const Entry& entry = index_.entry(entry_id);
      put(RecordHead{entry.key, parent, entry.name_len});
      staged_.append(index_.name(entry_id));
      put(RecordTail{entry.size, entry.modified, entry.created, entry.attributes, entry.is_dir()});
      if (staged_.size() >= STAGED_SIZE) TRY(flush());
    }
    return {};
  }

  // An entry and the position of its parent's record.
  using Placed = std::pair<EntryId, uint32_t>;

  // Depth first, so parents come before children. The stack turns each child list round, and so
  // does the loader's linking at the head.
  Result<std::vector<Placed>> number_tree(EntryId root) const {
    std::vector<Placed> tree;
    std::vector<Placed> stack{{root, NO_PARENT}};
    while (!stack.empty()) {
      if (tree.size() > MAX_POSITION) return invalid_file("volume too large");
      const auto position = static_cast<uint32_t>(tree.size());
      tree.push_back(stack.back());
      stack.pop_back();
      for (const EntryId child : index_.children(tree.back().first))
        stack.emplace_back(child, position);
    }
    return tree;
  }

  Result<> put_blob(std::string_view bytes) {
    if (bytes.size() > UINT32_MAX) return invalid_file("blob too large");
    put(static_cast<uint32_t>(bytes.size()));
    staged_.append(bytes);
    return {};
  }

  template <class Fixed>
  void put(const Fixed& value) {
    static_assert(std::has_unique_object_representations_v<Fixed>);
    staged_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }

  Result<> flush() {
    checksum_.feed(bytes_of(staged_));
    TRY(file_.write_all(staged_));
    staged_.clear();
    return {};
  }

  const Index& index_;
  platform::File& file_;
  std::string staged_;
  IndexChecksum checksum_;
};

}  // namespace

Result<> save_index(const Index& index, std::string_view path) {
  Result<> saved = platform::replace_file(
      path, [&](platform::File& file) { return IndexSaver(index, file).save(); });
  // What was written may be hundreds of megabytes, on a disk that has just run full.
  if (!saved) (void)platform::remove_file(fmt::format("{}.tmp", path));
  return saved;
}

}  // namespace ruze::core::persist
