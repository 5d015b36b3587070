#include <string>
#include <utility>
#include <vector>

#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-platform/file.h"

namespace ruze::core::persist {
namespace {

class IndexSaver {
 public:
  IndexSaver(const Index& index, platform::File& file) : index_(index), file_(file) {}

  Result<> save() {
    TRY(file_.write_all(MAGIC));
    const std::vector<VolumeInfo> volumes = index_.volumes();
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
    put(static_cast<uint32_t>(volume.entry_count));
    return put_tree(volume.root_entry);
  }

  // The stack turns each child list round, and so does the loader's linking at the head.
  Result<> put_tree(EntryId root) {
    std::vector<std::pair<EntryId, uint32_t>> stack{{root, NO_PARENT}};
    for (uint32_t position = 0; !stack.empty(); ++position) {
      const auto [id, parent] = stack.back();
      stack.pop_back();
      const Entry& entry = index_.entry(id);
      put(RecordHead{entry.key, parent, entry.name_len});
      staged_.append(index_.name(id));
      put(RecordTail{entry.size, entry.modified, entry.created, entry.attributes, entry.is_dir()});
      for (const EntryId child : index_.children(id)) stack.emplace_back(child, position);
      if (staged_.size() >= BUFFER_SIZE) TRY(flush());
    }
    return {};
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
