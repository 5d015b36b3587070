// The status bar's offer of an update, and the progress of installing it.
import { invokeRaw, listenRaw, rawBridge } from "../backend/bridge";
import type { UpdateInfo } from "../backend/types";
import { el } from "../common/dom";
import { clamp, errorText } from "../common/values";
import type { translate } from "../i18n/i18n";
import { downloadSize } from "./status-texts";
import "./update-notice.css";

type Translate = typeof translate;

/** The notice must stay usable whatever the text tables hold: it is the way to a mended build. */
const FALLBACK_TEXTS = {
  "update.available": "Update",
  "update.install": "Install",
  "update.installing": "…",
  "update.failed": "Update failed",
};

class UpdateNotice {
  private readonly label = el("span", { class: "upd-label" });
  private readonly button = el("button", { type: "button", class: "upd-btn" });
  private readonly progress = el("progress", { class: "upd-progress", max: 100, hidden: true });
  private readonly box = el("span", { class: "upd" }, this.label, this.button, this.progress);
  private info: UpdateInfo | undefined;
  private installing = false;

  constructor(
    private readonly slot: HTMLElement,
    private readonly translate: Translate,
  ) {
    slot.setAttribute("aria-live", "polite");
    slot.hidden = true;
    slot.replaceChildren(this.box);
    this.progress.setAttribute("aria-label", this.text("update.installing"));
    this.button.addEventListener("click", () => this.install());
  }

  setInfo(info: UpdateInfo): void {
    if (this.installing) return;
    this.info = info;
    this.draw();
  }

  setProgress(percent: number): void {
    if (!this.installing) return;
    const value = clamp(percent, 0, 100);
    this.progress.value = value;
    this.progress.textContent = `${value}%`;
    this.button.textContent = `${this.text("update.installing")} ${value}%`;
  }

  /** On success the program exits and restarts, so only a failure comes back. */
  install(): void {
    if (this.installing || !this.info?.available) return;
    this.installing = true;
    this.progress.removeAttribute("value");
    this.draw();
    invokeRaw("apply_update").catch((failure) => {
      this.installing = false;
      this.draw();
      this.label.textContent = `${this.text("update.failed")} – `;
      this.box.title = this.button.title = errorText(failure);
    });
  }

  private text(key: keyof typeof FALLBACK_TEXTS): string {
    const text = this.translate(key);
    return text && text !== key ? text : FALLBACK_TEXTS[key];
  }

  private draw(): void {
    const { available, version, sizeBytes, notes } = this.info ?? {};
    this.slot.hidden = !available || !version;
    if (!available || !version) return;
    this.label.textContent = `${this.text("update.available")} ${version} – `;
    this.box.title = [
      this.translate("update.availableText", { version }),
      sizeBytes && downloadSize(sizeBytes),
      notes,
    ]
      .filter(Boolean)
      .join("\n");
    this.button.textContent = this.text(this.installing ? "update.installing" : "update.install");
    this.button.title = this.translate("update.installTip");
    this.button.disabled = this.installing;
    this.button.setAttribute("aria-busy", String(this.installing));
    this.progress.hidden = !this.installing;
  }
}

let notice: UpdateNotice | undefined;

/** Does nothing in the browser preview. */
export async function startUpdateNotice(slot: HTMLElement, translate: Translate): Promise<void> {
  if (!rawBridge()) return;
  notice = new UpdateNotice(slot, translate);
  await listenRaw("update-available", onUpdateInfo);
  await listenRaw<{ percent: number }>("update-progress", ({ percent }) =>
    notice?.setProgress(percent),
  );
}

export function onUpdateInfo(info: UpdateInfo): void {
  notice?.setInfo(info);
}

/** Installs with the progress shown in the status bar; false when there is no notice. */
export function installThroughNotice(): boolean {
  notice?.install();
  return notice !== undefined;
}

/** A failed check leaves the notice as it is: an update offered earlier is still there. */
export async function checkUpdateAndNotify(): Promise<UpdateInfo> {
  const info = await invokeRaw<UpdateInfo>("check_update");
  if (info.available || !info.error) onUpdateInfo(info);
  return info;
}
