#include "ruze-fs/mft/entries.h"

#include <algorithm>
#include <set>

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-fs/ntfs/basics.h"
#include "ruze-platform/file.h"

namespace ruze::fs::mft {
namespace {

using ntfs::FileNameAttr;
using ntfs::FileRecord;
using ntfs::NameSpace;
using Names = std::vector<const FileNameAttr*>;

constexpr size_t MAX_LINKS = 65'535;

bool is_win32(const FileNameAttr& name) {
  return name.name_space == NameSpace::Win32 || name.name_space == NameSpace::Win32AndDos;
}

bool is_dos(const FileNameAttr& name) { return name.name_space == NameSpace::Dos; }

// Character by character, so that a sigma compares alike wherever it stands.
std::string lower_each(std::string_view name) {
  std::string lower;
  for (size_t at = 0; at < name.size();) {
    const DecodedChar character = decode_utf8(name, at);
    append_lower(lower, character.value);
    at += character.size;
  }
  return lower;
}

// Of the names in one folder that differ only in letter case, the first stays.
void drop_repeats(Names& names) {
  std::set<std::pair<uint64_t, std::string>> seen;
  std::erase_if(names, [&](const FileNameAttr* name) {
    return !seen.emplace(name->parent, lower_each(name->name)).second;
  });
}

core::EntryMeta meta_of(const FileRecord& record, const Names& names) {
  const auto [created, modified, attributes] =
      record.standard.value_or(ntfs::StandardInformation{});
  core::EntryMeta meta{0, modified, created, attributes, record.is_dir};
  if (record.is_dir) {
    meta.attributes |= platform::attribute::Directory;
  } else {
    meta.size = record.data_size.value_or(std::ranges::max(names, {}, &FileNameAttr::size)->size);
  }
  return meta;
}

void absorb(FileRecord& base, FileRecord&& extension) {
  std::ranges::move(extension.names, std::back_inserter(base.names));
  if (!base.data_size) base.data_size = extension.data_size;
  if (!base.standard) base.standard = extension.standard;
}

}  // namespace

void EntryWriter::add(uint64_t number, FileRecord&& record) {
  if (record.base && record.base != number) {
    extensions_[*record.base].push_back(std::move(record));
  } else if (record.has_attribute_list) {
    bases_.emplace(number, std::move(record));
  } else {
    emit_record_entries(number, record);
  }
}

void EntryWriter::expect_more(uint64_t done, uint64_t total) {
  if (done == 0 || done >= total) return;
  const double scale = static_cast<double>(total) / static_cast<double>(done);
  builder_.reserve(static_cast<size_t>(static_cast<double>(builder_.size()) * scale),
                   static_cast<size_t>(static_cast<double>(builder_.name_bytes()) * scale));
}

uint64_t EntryWriter::drain_waiting_records() {
  for (auto& [number, base] : std::exchange(bases_, {})) {
    for (FileRecord& extension : extensions_[number]) absorb(base, std::move(extension));
    emit_record_entries(number, base);
  }
  return entry_total_;
}

void EntryWriter::emit_record_entries(uint64_t number, const FileRecord& record) {
  const bool is_root = number == core::ROOT_KEY;
  if ((number < ntfs::FIRST_USER_RECORD && !is_root) || record.names.empty()) return;
  choose_names(record.names);
  const core::EntryMeta meta = meta_of(record, chosen_);
  const size_t links = is_root ? 1 : std::min(chosen_.size(), MAX_LINKS);
  for (size_t link = 0; link < links; ++link) {
    const FileNameAttr& name = *chosen_[link];
    builder_.push(ntfs::entry_key(number, link), is_root ? number : name.parent, name.name, meta);
  }
  entry_total_ += links;
}

// Windows' long names first. A short name counts only when the file has no other.
void EntryWriter::choose_names(const std::vector<FileNameAttr>& names) {
  chosen_.clear();
  for (const FileNameAttr& name : names) {
    if (is_win32(name)) chosen_.push_back(&name);
  }
  const bool only_short_names = std::ranges::all_of(names, is_dos);
  for (const FileNameAttr& name : names) {
    if (!is_win32(name) && (only_short_names || !is_dos(name))) chosen_.push_back(&name);
  }
  if (chosen_.size() > 1) drop_repeats(chosen_);
}

}  // namespace ruze::fs::mft
