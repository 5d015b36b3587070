// What the status bar says about volumes, the content index and an update.
import type { ContentStatus, VolumeStatus } from "../backend/types";
import { formatCount } from "../common/format";
import { withoutTrailingBackslash } from "../common/paths";
import { clamp } from "../common/values";
import { plural, translate } from "../i18n/i18n";

const KNOWN_STATES = ["scanning", "ready", "watching", "error", "paused"] as const;
const MEGABYTE = 1024 * 1024;

export function progressPercent(volume: VolumeStatus): number {
  return Math.round(clamp(volume.progress ?? 0, 0, 1) * 100);
}

/** A walk cannot know how far it is, so it shows how much it has seen. */
export function chipText(volume: VolumeStatus): string {
  const label = withoutTrailingBackslash(volume.root);
  if (volume.state !== "scanning") return label;
  const percent = progressPercent(volume);
  return `${label} ${percent > 0 ? `${percent}%` : formatCount(volume.scanned ?? volume.entries)}`;
}

export function chipTooltip(volume: VolumeStatus): string {
  const known = KNOWN_STATES.find((state) => state === volume.state);
  const state = known ? translate(`vol.${known}`) : volume.state;
  return [volume.root, state, plural("n.entries", volume.entries), volume.error]
    .filter(Boolean)
    .join(" · ");
}

export function contentLine({ running, done, queued, failed, docs }: ContentStatus): string {
  if (!running) return docs > 0 ? translate("sb.contentDocs", { n: formatCount(docs) }) : "";
  const progress = translate("sb.content", {
    done: formatCount(done),
    queued: formatCount(queued),
  });
  return failed > 0
    ? progress + translate("sb.contentFailed", { n: formatCount(failed) })
    : progress;
}

export function downloadSize(bytes: number): string {
  if (bytes >= MEGABYTE) return `${(bytes / MEGABYTE).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}
