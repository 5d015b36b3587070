// Short messages: the one toast at the foot of the window, and inline notices.
import { byId, el, icon, setIconSymbol } from "./dom";
import { errorText } from "./values";
import "./toast.css";

export type Tone = "info" | "ok" | "review" | "blocking";

const TONE_ICONS: Record<Tone, string> = {
  info: "info",
  ok: "ok",
  review: "alert",
  blocking: "alert",
};
const USUAL_MS = 2600;
const ERROR_MS = 5000;

let hideTimer: number | undefined;

/** Replaces the toast on screen. An error stays long enough to be read, whatever `ms` says. */
export function showToast(text: string, ms = USUAL_MS, tone: Tone = "info"): void {
  const toast = byId("toast");
  toast.dataset.tone = tone;
  toast.querySelector(".toast-text")!.textContent = text;
  setIconSymbol(toast.querySelector(".ico")!, TONE_ICONS[tone]);
  toast.classList.add("show");
  clearTimeout(hideTimer);
  const shownMs = tone === "blocking" ? Math.max(ms, ERROR_MS) : ms;
  hideTimer = window.setTimeout(() => toast.classList.remove("show"), shownMs);
}

export function toastOk(text: string): void {
  showToast(text, USUAL_MS, "ok");
}

export function toastError(text: string, ms = ERROR_MS): void {
  showToast(text, ms, "blocking");
}

export function toastFailure(failure: unknown): void {
  toastError(errorText(failure));
}

export function notice(tone: Tone, text: string): HTMLElement {
  return el(
    "div",
    { class: "notice", "data-tone": tone, role: "status" },
    icon(TONE_ICONS[tone]),
    el("span", { class: "notice-text", text }),
  );
}
