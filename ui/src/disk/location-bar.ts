// The toolbar of the disk-usage view: the list of roots, the way up, the crumbs and the total.
import type { DirChild, DirListing } from "../backend/types";
import { byId, el } from "../common/dom";
import { formatSize } from "../common/format";
import { pickFolder } from "../common/host-dialogs";
import {
  isWithin,
  parentPath,
  pathCrumbs,
  withoutTrailingBackslash,
  type Crumb,
} from "../common/paths";
import { plural, translate } from "../i18n/i18n";
import "./location-bar.css";

const CHOOSE = "choose";

export class LocationBar {
  private readonly list = byId<HTMLSelectElement>("du-root");
  private readonly upButton = byId<HTMLButtonElement>("du-up");
  private readonly crumbs = byId("du-crumbs").querySelector("ol")!;
  private readonly total = byId("du-total");
  private roots: string[] = [];
  private path = "";

  constructor(
    private readonly navigate: (path: string) => Promise<void>,
    up: () => void,
  ) {
    this.upButton.addEventListener("click", up);
    this.list.addEventListener("change", () => this.onChoice());
  }

  /** Keeps the entries it can, so that a refresh does not disturb the list while it is open. */
  setRoots(roots: DirChild[]): void {
    this.roots = roots.map((root) => root.name);
    const entries = [
      ...roots.map(({ name, size }) => ({
        value: name,
        text: `${withoutTrailingBackslash(name)}  (${formatSize(size)})`,
      })),
      { value: CHOOSE, text: translate("scope.choose") },
    ];
    this.list.length = entries.length;
    entries.forEach((entry, i) => Object.assign(this.list.options[i]!, entry));
    this.selectRoot();
  }

  /** The indexed root that holds the path. */
  rootOf(path: string): string | undefined {
    return this.roots.find((root) => isWithin(path, root));
  }

  setFolder(listing: DirListing | undefined): void {
    const path = listing?.path ?? "";
    this.total.textContent = listing
      ? `${formatSize(listing.size)} · ${plural("n.files", listing.files)}`
      : "";
    if (path === this.path) return;
    this.path = path;
    this.upButton.disabled = parentPath(path) === null;
    this.selectRoot();
    const crumbs = pathCrumbs(path);
    this.crumbs.replaceChildren(
      ...crumbs.map((crumb) => el("li", {}, this.crumbElement(crumb, crumb === crumbs.at(-1)))),
    );
  }

  private crumbElement({ label, path }: Crumb, isCurrent: boolean): HTMLElement {
    if (isCurrent) return el("span", { "aria-current": "page", text: label });
    const button = el("button", { type: "button", title: path, text: label });
    button.addEventListener("click", () => this.navigate(path));
    return button;
  }

  /** With no root to show, nothing is selected, so that "choose" can still be chosen. */
  private selectRoot(): void {
    this.list.value = this.rootOf(this.path) ?? "";
  }

  private async onChoice(): Promise<void> {
    const path = this.list.value === CHOOSE ? await pickFolder() : this.list.value;
    if (path) await this.navigate(path);
    this.selectRoot();
  }
}
