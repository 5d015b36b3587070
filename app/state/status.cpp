#include "app/state/status.h"

#include <utility>

namespace ruze::app {
namespace {

constexpr std::string_view STATE_NAMES[] = {"scanning", "ready", "watching", "error", "paused"};

void write_content(json::Writer& out, const content::ContentStatus& content, bool enabled) {
  out.begin_object()
      .member("running", content.running)
      .member("queued", content.queued)
      .member("done", content.done)
      .member("failed", content.failed)
      .member("docs", content.docs)
      .member("current", content.current)
      .member("enabled", enabled)
      .end_object();
}

}  // namespace

void write_json(json::Writer& out, const VolumeStatus& volume) {
  out.begin_object()
      .member("root", volume.root)
      .member("kind", core::kind_name(volume.kind))
      .member("entries", volume.entries)
      .member("state", STATE_NAMES[std::to_underlying(volume.state)])
      .member("progress", volume.progress)
      .member("scanned", volume.scanned);
  if (volume.error) out.member("error", *volume.error);
  out.end_object();
}

void write_json(json::Writer& out, const IndexStatus& status) {
  out.begin_object().member("elevated", status.elevated).member("volumes", status.volumes);
  write_content(out.key("content"), status.content.value_or(content::ContentStatus{}),
                status.content.has_value());
  out.member("totalEntries", status.total_entries);
  if (status.hotkey_error) out.member("hotkeyError", *status.hotkey_error);
  out.end_object();
}

}  // namespace ruze::app
