// The settings form. The user edits a working copy; Save lays only what was changed over the
// settings as they are then, so that what the back end recorded meanwhile is not lost.
import { api } from "../backend/api";
import type { Settings } from "../backend/types";
import { byId, el, iconButton } from "../common/dom";
import { toastOk } from "../common/toast";
import { errorText } from "../common/values";
import { translate } from "../i18n/i18n";
import { contentSection } from "./content-section";
import { mergeEdits, sameJson, validate, type FieldErrors } from "./edits";
import type { Editor } from "./fields";
import { generalSection } from "./general-section";
import { drivesSection, excludeSection, groupsSection, sharesSection } from "./location-sections";
import { aboutSection, adminSection } from "./program-sections";
import { UpdatesSection } from "./updates-section";
import "./settings-form.css";

export interface SettingsHost {
  elevated(): boolean;
  previewTheme(theme: string): void;
  onSaved(settings: Settings): void;
}

export class SettingsForm implements Editor {
  errors: FieldErrors = new Map();
  /** What is known to be stored, and the working copy; none before the first load. */
  private copies: { saved: Settings; draft: Settings } | undefined;
  private busy = false;

  private readonly form = byId("settings-form");
  private readonly sections = el("div", { class: "set-sections" });
  private readonly updates = new UpdatesSection(this);
  private readonly versionLabel = el("span", { id: "about-version" });
  private readonly message = el("span", { class: "set-message", role: "status" });
  private readonly revertButton = iconButton(
    "",
    "undo",
    translate("set.revert"),
    translate("set.revertTip"),
  );
  private readonly saveButton = iconButton(
    "primary",
    "check",
    translate("set.save"),
    translate("set.saveTip"),
    { type: "submit" },
  );
  private readonly actionBar = el(
    "div",
    { class: "set-actions" },
    this.message,
    this.revertButton,
    this.saveButton,
  );

  constructor(private readonly host: SettingsHost) {
    this.revertButton.addEventListener("click", () => this.revert());
    this.form.addEventListener("submit", (event) => {
      event.preventDefault();
      void this.save();
    });
  }

  /** Sections exist only once there is a working copy. */
  get draft(): Settings {
    return this.copies!.draft;
  }

  /** Takes a fresh record from the back end; unsaved edits survive. */
  load(settings: Settings): void {
    const { saved, draft } = this.copies ?? { saved: settings, draft: settings };
    if (!this.copies) this.form.append(this.sections, this.actionBar);
    // Rebuilding for nothing would take the text cursor from a user who is already typing.
    else if (sameJson(saved, settings)) return;
    this.copies = { saved: structuredClone(settings), draft: mergeEdits(saved, draft, settings) };
    this.refresh();
  }

  setVersion(version: string): void {
    this.versionLabel.textContent = translate("about.version", { v: version });
  }

  focus(): void {
    this.form.querySelector<HTMLElement>("input, select, button")?.focus();
  }

  refresh(): void {
    if (!this.copies) return;
    const focusKey = document.activeElement?.getAttribute("data-fk");
    this.sections.replaceChildren(
      drivesSection(this),
      excludeSection(this),
      groupsSection(this),
      sharesSection(this),
      contentSection(this),
      generalSection(this, this.host.previewTheme),
      this.updates.render(),
      adminSection(this.host.elevated()),
      aboutSection(this.versionLabel),
    );
    if (focusKey) this.control(focusKey)?.focus({ preventScroll: true });
    this.updateActionBar();
  }

  isDirty(): boolean {
    return !sameJson(this.copies?.saved, this.copies?.draft);
  }

  changed(rerender: boolean): void {
    if (rerender) this.refresh();
    else this.updateActionBar();
  }

  control(focusKey: string): HTMLElement | null {
    return this.form.querySelector(`[data-fk="${CSS.escape(focusKey)}"]`);
  }

  private updateActionBar(): void {
    const dirty = this.isDirty();
    this.revertButton.disabled = this.saveButton.disabled = !dirty || this.busy;
    if (this.busy) this.say(translate("set.saving"), "info");
    else if (dirty) this.say(translate("set.unsaved"), "review");
    else this.say(translate("set.allSaved"), "info");
  }

  private say(text: string, tone: "info" | "review" | "blocking"): void {
    if (this.message.textContent !== text) this.message.textContent = text;
    this.message.dataset.tone = tone;
  }

  private startOver(settings: Settings): void {
    this.copies = { saved: structuredClone(settings), draft: structuredClone(settings) };
    this.errors.clear();
    this.refresh();
  }

  private revert(): void {
    if (!this.copies) return;
    this.startOver(this.copies.saved);
    this.host.previewTheme(this.draft.theme);
  }

  /** Shows what is wrong with the working copy; true when nothing is. */
  private check(): boolean {
    for (const group of this.draft.scope_groups) group.name = group.name.trim();
    this.errors = validate(this.draft);
    if (this.errors.size === 0) return true;
    this.refresh();
    this.form.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
    this.say(translate(this.errors.size === 1 ? "set.fixOne" : "set.fixMany"), "blocking");
    return false;
  }

  private async save(): Promise<void> {
    if (!this.copies || this.busy || !this.check()) return;
    const { saved, draft } = this.copies;
    this.busy = true;
    this.updateActionBar();
    try {
      const fresh = await api.getSettings().catch(() => draft);
      const stored = await api.saveSettings(mergeEdits(saved, draft, fresh));
      this.busy = false;
      this.startOver(stored);
      this.host.onSaved(stored);
      toastOk(translate("set.saved"));
    } catch (failure) {
      this.busy = false;
      this.refresh();
      this.say(translate("set.notSaved", { e: errorText(failure) }), "blocking");
    }
  }
}
