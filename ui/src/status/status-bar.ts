// The foot of the window: result count, selection detail, and the state of the indexes.
import type { ContentStatus, IndexStatus, VolumeStatus } from "../backend/types";
import { byId, el, setAttribute, setText } from "../common/dom";
import { formatCount } from "../common/format";
import { restartElevated } from "../common/host-dialogs";
import { plural, translate } from "../i18n/i18n";
import { chipText, chipTooltip, contentLine, progressPercent } from "./status-texts";
import "./status-bar.css";

export class StatusBar {
  private readonly count = byId("sb-count");
  private readonly detail = byId("sb-detail");
  private readonly volumes = byId("sb-vols");
  private readonly content = byId("sb-content");
  private readonly admin = byId("sb-admin");
  private volumesKey = "";
  private last: IndexStatus | undefined;

  constructor() {
    this.admin.addEventListener("click", restartElevated);
  }

  setResult(total: number, elapsedMs: number): void {
    const time = translate("sb.time", { ms: formatCount(Math.round(elapsedMs)) });
    this.count.textContent = `${plural("n.objects", total)} · ${time}`;
  }

  /** Written only when it changes, as every new result reports its active row anew. */
  setDetail(text: string): void {
    setText(this.detail, text);
    setAttribute(this.detail, "title", text);
  }

  setStatus(status: IndexStatus): void {
    this.last = status;
    this.admin.hidden = status.elevated;
    this.drawVolumes(status.volumes);
    this.drawContent(status.content);
  }

  /** Whether a scan or the content index is at work. */
  busy(): boolean {
    if (!this.last) return false;
    return this.last.content.running || this.last.volumes.some(({ state }) => state === "scanning");
  }

  /** Redrawing restarts the pulse and drops an open tooltip, so it waits for a visible change. */
  private drawVolumes(volumes: VolumeStatus[]): void {
    const key = JSON.stringify(
      volumes.map((v) => [
        v.root,
        v.state,
        progressPercent(v),
        v.scanned ?? 0,
        v.entries,
        v.error ?? "",
      ]),
    );
    if (key === this.volumesKey) return;
    this.volumesKey = key;
    this.volumes.replaceChildren(
      ...volumes.map((volume) =>
        el("span", {
          class: "chip",
          "data-state": volume.state,
          title: chipTooltip(volume),
          text: chipText(volume),
        }),
      ),
    );
  }

  private drawContent(content: ContentStatus): void {
    this.content.textContent = contentLine(content);
    setAttribute(this.content, "title", content.running ? content.current : null);
  }
}
