// The list that says where to search: everywhere, in a folder group, or in a picked folder.
import type { ScopeArg, Settings } from "../backend/types";
import { byId, el } from "../common/dom";
import { pickFolder } from "../common/host-dialogs";
import { translate, type TextKey } from "../i18n/i18n";

const MAX_EXTRA_FOLDERS = 8;

function scopeOfValue(value: string): ScopeArg {
  if (value.startsWith("g:")) return { kind: "group", name: value.slice(2) };
  if (value.startsWith("f:")) return { kind: "folder", path: value.slice(2) };
  return { kind: "all" };
}

function optionGroup(label: TextKey, prefix: string, names: string[]): HTMLElement[] {
  const options = names.map((name) => el("option", { value: prefix + name, text: name }));
  return options.length > 0 ? [el("optgroup", { label: translate(label) }, ...options)] : [];
}

export class ScopeList {
  private readonly select = byId<HTMLSelectElement>("scope");
  /** The entry in force; the list itself shows "choose" while the picker is open. */
  private value = "all";
  /** Picked folders, newest first. */
  private extraFolders: string[] = [];

  constructor(
    private readonly settings: () => Settings | undefined,
    private readonly onChange: () => void,
  ) {
    this.select.addEventListener("change", () => this.onScopeChange());
    this.fillScopes(undefined);
  }

  get scope(): ScopeArg {
    return scopeOfValue(this.value);
  }

  /** A group that was renamed or removed stops being the scope at once. */
  fillScopes(settings: Settings | undefined): void {
    const groups = settings?.scope_groups.map((group) => group.name) ?? [];
    this.select.replaceChildren(
      el("option", { value: "all", text: translate("scope.all") }),
      ...optionGroup("scope.groups", "g:", groups),
      ...optionGroup("scope.folders", "f:", this.extraFolders),
      el("option", { value: "choose", text: translate("scope.choose") }),
    );
    this.select.value = this.value;
    if (this.select.selectedIndex < 0) this.choose("all");
  }

  private async onScopeChange(): Promise<void> {
    if (this.select.value !== "choose") return this.choose(this.select.value);
    const folder = await pickFolder();
    if (!folder) {
      this.select.value = this.value;
      return;
    }
    if (!this.extraFolders.includes(folder)) {
      this.extraFolders = [folder, ...this.extraFolders].slice(0, MAX_EXTRA_FOLDERS);
    }
    this.value = `f:${folder}`;
    this.fillScopes(this.settings());
    this.onChange();
  }

  private choose(value: string): void {
    this.select.value = this.value = value;
    this.onChange();
  }
}
