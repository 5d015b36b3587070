// Keeps the status bar current, from the back end's events and by polling.
import { api } from "../backend/api";
import type { IndexStatus } from "../backend/types";
import { showToast } from "../common/toast";
import { translate } from "../i18n/i18n";
import type { StatusBar } from "./status-bar";

const BUSY_POLL_MS = 1000;
const IDLE_POLL_MS = 5000;
const HOTKEY_TOAST_MS = 6000;

function isStatus(payload: unknown): payload is IndexStatus {
  const status = payload as Partial<IndexStatus> | null | undefined;
  return Array.isArray(status?.volumes) && status.content != null;
}

export class StatusFeed {
  /** True until a status says otherwise, so that no warning flashes at start. */
  elevated = true;
  private shownHotkeyError = "";
  private pollTimer: number | undefined;

  constructor(
    private readonly bar: StatusBar,
    private readonly onElevationChanged: () => void,
  ) {}

  async pollStatus(): Promise<void> {
    clearTimeout(this.pollTimer);
    try {
      this.applyStatus(await api.status());
    } catch (failure) {
      console.error("status failed", failure);
    }
    clearTimeout(this.pollTimer); // set meanwhile when two polls overlapped
    this.pollTimer = window.setTimeout(
      () => this.pollStatus(),
      this.bar.busy() ? BUSY_POLL_MS : IDLE_POLL_MS,
    );
  }

  onStatusEvent(payload: unknown): void {
    if (isStatus(payload)) this.applyStatus(payload);
    else void this.pollStatus();
  }

  private applyStatus(status: IndexStatus): void {
    const hotkeyError = status.hotkeyError ?? "";
    if (hotkeyError && hotkeyError !== this.shownHotkeyError) {
      showToast(translate("err.hotkey", { e: hotkeyError }), HOTKEY_TOAST_MS, "review");
    }
    this.shownHotkeyError = hotkeyError;

    const elevationChanged = status.elevated !== this.elevated;
    this.elevated = status.elevated;
    this.bar.setStatus(status);
    if (elevationChanged) this.onElevationChanged();
  }
}
