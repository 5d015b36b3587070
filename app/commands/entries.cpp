/*
 * Small reads of single index entries: a liveness check whose error names the id, and the name and
 * extension in display form.
 */
#include "app/commands/entries.h"

#include "ruze-base/unicode.h"

namespace ruze::app {

Result<> require_live(const core::Index& index, core::EntryId id) {
  if (!index.is_live(id)) return fail("entry {} no longer exists", id);
  return {};
}

std::string_view display_name(const core::Index& index, core::EntryId id) {
  const core::Entry& entry = index.entry(id);
  // A root takes its text from its volume, not from the name stored with the entry.
  return entry.is_root() ? std::string_view(index.volume(entry.volume)->root) : index.name(id);
}

std::string lower_extension(const core::Index& index, core::EntryId id) {
  return to_lower(index.entry_extension(id).value_or(""));
}

}  // namespace ruze::app
