#include "app/commands/entries.h"

#include "ruze-base/unicode.h"

namespace ruze::app {

Result<> require_live(const core::Index& index, core::EntryId id) {
  if (!index.is_live(id)) return fail("entry {} no longer exists", id);
  return {};
}

std::string display_name(const core::Index& index, core::EntryId id) {
  return index.entry(id).is_root() ? index.entry_path(id) : std::string(index.name(id));
}

std::string lower_extension(const core::Index& index, core::EntryId id) {
  return to_lower(index.entry_extension(id).value_or(""));
}

}  // namespace ruze::app
