// The user's settings: one plain record, copied by value. It has no lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ruze::app {

// A named set of folders that a search can be limited to.
struct ScopeGroup {
  std::string name;
  std::vector<std::string> folders;

  bool operator==(const ScopeGroup&) const = default;
};

struct SmbShare {
  std::string path;  // \\server\share
  bool enabled = true;
  uint32_t rescan_minutes = 60;
  bool content = false;  // its documents go to the content index

  bool operator==(const SmbShare&) const = default;
};

struct ContentSettings {
  bool enabled = false;
  std::vector<std::string> folders;
  std::vector<std::string> extensions = {"pdf", "docx", "xlsx", "pptx", "odt",
                                         "ods", "txt",  "md",   "csv",  "rtf"};
  uint64_t max_file_mb = 50;

  bool operator==(const ContentSettings&) const = default;
};

struct Settings {
  std::map<std::string, bool> drives;  // "C": whether it is indexed
  std::vector<std::string> exclude;
  bool show_hidden = false;
  std::vector<ScopeGroup> scope_groups;
  std::vector<SmbShare> smb;
  ContentSettings content;
  std::string hotkey = "Ctrl+Alt+Space";  // empty: none
  std::string theme = "system";
  std::map<std::string, double> columns = {{"name", 280}, {"path", 420},     {"type", 90},
                                           {"size", 90},  {"modified", 140}, {"created", 140}};
  std::vector<std::string> history;  // newest first
  bool minimize_to_tray = false;
  bool auto_update = true;
  // The members that this version does not know, each as compact JSON text. They are written back,
  // so that a newer version's settings survive an older one.
  std::map<std::string, std::string> extra;

  bool operator==(const Settings&) const = default;
};

namespace settings {

inline constexpr size_t MAX_HISTORY = 50;

// Brings letters, paths, lists and numbers into the one form that the rest of the program expects.
void normalize(Settings& settings);

// Backslashes only, and none at the end except after a drive, whose letter is then upper case.
std::string normalize_path(std::string_view text);

// Drops empty texts and those that repeat an earlier one, whatever the letter case.
void dedup_paths(std::vector<std::string>& paths);

}  // namespace settings
}  // namespace ruze::app
