// The preview's indexing status: a scan of a few seconds, and a content index that counts up.
import type { IndexStatus, VolumeStatus } from "../backend/types";
import type { SampleIndex, SampleVolume } from "./sample-index";

const SCAN_MS = 6000;
const ANNOUNCED_MS = 9000;
const DOCUMENTS = 4200;
const DOCUMENTS_PER_REQUEST = 37;
const DOCUMENTS_PER_FAILURE = 900;

export class SampleStatus {
  private readonly started = Date.now();
  private done = 0;

  constructor(
    private readonly index: SampleIndex,
    private readonly contentEnabled: () => boolean,
  ) {}

  /** Whether the status is worth sending unasked. */
  isChanging(): boolean {
    return Date.now() - this.started < ANNOUNCED_MS || this.contentRunning();
  }

  restartContent(): void {
    this.done = 0;
  }

  next(): IndexStatus {
    const enabled = this.contentEnabled();
    if (enabled) this.done = Math.min(DOCUMENTS, this.done + DOCUMENTS_PER_REQUEST);
    const done = enabled ? this.done : 0;
    const running = this.contentRunning();
    const volumes = this.index.volumes.map((volume, position) =>
      this.volumeStatus(volume, position),
    );
    return {
      elevated: false,
      volumes,
      content: {
        enabled,
        running,
        queued: enabled ? DOCUMENTS : 0,
        done,
        failed: Math.floor(done / DOCUMENTS_PER_FAILURE),
        docs: done,
        current: running ? `C:\\Users\\Documents\\report_${done}.pdf` : "",
      },
      totalEntries: volumes.reduce((sum, volume) => sum + volume.entries, 0),
    };
  }

  private contentRunning(): boolean {
    return this.contentEnabled() && this.done < DOCUMENTS;
  }

  private volumeStatus({ root, kind, entries }: SampleVolume, position: number): VolumeStatus {
    const progress = Math.min(1, ((Date.now() - this.started) / SCAN_MS) * (1 + position / 2));
    const finished = kind === "ntfs" ? "watching" : "ready";
    const scanned = Math.round(entries * progress);
    return {
      root: root.name,
      kind,
      state: progress < 1 ? "scanning" : finished,
      progress,
      scanned,
      entries: scanned,
    };
  }
}
