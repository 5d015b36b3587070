// The section on updates, with the manual check.
import { api } from "../backend/api";
import type { UpdateInfo } from "../backend/types";
import { el } from "../common/dom";
import { formatSize } from "../common/format";
import { notice, toastError, type Tone } from "../common/toast";
import { errorText } from "../common/values";
import { translate } from "../i18n/i18n";
import { checkUpdateAndNotify, installThroughNotice } from "../status/update-notice";
import { button, checkbox, hint, row, section, type Editor } from "./fields";

interface CheckResult {
  tone: Tone;
  text: string;
  offer?: UpdateInfo;
}

function failedCheck(failure: unknown): CheckResult {
  return { tone: "blocking", text: translate("update.checkFailed", { e: errorText(failure) }) };
}

function finishedCheck(info: UpdateInfo): CheckResult {
  const { available, version, error } = info;
  if (error === "not installed") return { tone: "review", text: translate("update.notInstalled") };
  if (error) return failedCheck(error);
  if (!available || !version) return { tone: "ok", text: translate("update.uptodate") };
  return { tone: "review", text: translate("update.availableText", { version }), offer: info };
}

function install(): void {
  if (installThroughNotice()) return;
  api
    .applyUpdate()
    .catch((failure) => toastError(`${translate("update.failed")}: ${errorText(failure)}`));
}

function resultNotice({ tone, text, offer }: CheckResult): HTMLElement {
  const element = notice(tone, text);
  if (!offer) return element;
  const details = [offer.sizeBytes && formatSize(offer.sizeBytes), offer.notes]
    .filter(Boolean)
    .join(" · ");
  element.querySelector(".notice-text")!.append(el("small", { text: details }));
  element.append(
    button(
      "upd-install",
      {
        icon: "download",
        class: "primary",
        label: translate("update.install"),
        title: translate("update.installTip"),
      },
      install,
    ),
  );
  return element;
}

/** Outlives the renderings of the form, as a check and its result do. */
export class UpdatesSection {
  private checking = false;
  private result: CheckResult | undefined;

  constructor(private readonly editor: Editor) {}

  render(): HTMLElement {
    const { editor, checking, result } = this;
    const label = translate(checking ? "update.checking" : "update.check");
    return section(
      "set.updates",
      null,
      checkbox(
        editor,
        "auto-update",
        translate("set.autoUpdate"),
        editor.draft.auto_update !== false,
        (on) => (editor.draft.auto_update = on),
      ),
      hint("set.autoUpdateHint"),
      row(
        button(
          "upd-check",
          { icon: "refresh", label, title: translate("update.checkTip"), disabled: checking },
          () => this.checkNow(),
        ),
      ),
      el(
        "div",
        { class: "set-update-result", "aria-live": "polite" },
        result && resultNotice(result),
      ),
    );
  }

  private async checkNow(): Promise<void> {
    if (this.checking) return;
    this.checking = true;
    this.editor.changed(true);
    this.result = await (api.isMock ? api.checkUpdate() : checkUpdateAndNotify()).then(
      finishedCheck,
      failedCheck,
    );
    this.checking = false;
    this.editor.changed(true);
    // The button lost the focus while it was disabled.
    if (document.activeElement === document.body) {
      this.editor.control("upd-check")?.focus({ preventScroll: true });
    }
  }
}
