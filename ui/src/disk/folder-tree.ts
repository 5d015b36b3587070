// The tree of folders and files by size, left of the treemap.
import { byId, closestTarget, el, icon, setAttribute } from "../common/dom";
import { formatPercent, formatSize } from "../common/format";
import { toastFailure } from "../common/toast";
import { typeIcon } from "../common/type-icon";
import { clamp } from "../common/values";
import { plural } from "../i18n/i18n";
import { listFolder, type Entry, type FolderMap } from "./folder-map";
import { isEntryRow, TreeModel, type EntryRow, type TreeRow } from "./tree-model";
import "./folder-tree.css";

export interface TreeCallbacks {
  onSelect(entry: Entry): void;
  onEnter(folder: Entry): void;
  onUp(): void;
}

function rowElement(row: TreeRow, position: number, total: number): HTMLElement {
  const style = `--level: ${row.level}`;
  if (!isEntryRow(row)) {
    return el("div", {
      class: "tnode more",
      role: "none",
      style,
      text: plural("n.more", row.more),
    });
  }
  const share = clamp((row.size / total) * 100, 0, 100);
  return el(
    "div",
    {
      id: `du-t-${position}`,
      class: "tnode",
      role: "treeitem",
      style,
      "data-k": position,
      "aria-level": row.level,
      "aria-expanded": row.hasChildren && String(row.open),
    },
    el("span", { class: "twisty" }, icon("chev")),
    typeIcon(row.ext, row.isDir),
    el("span", { class: "tname", title: row.name, text: row.name }),
    el("span", { class: "tbar", style: `--share: ${share}%` }),
    el("span", { class: "tfigure", text: formatPercent(row.size, total) }),
    el("span", { class: "tfigure", text: formatSize(row.size) }),
  );
}

export class FolderTree {
  private readonly element = byId("du-tree");
  private model: TreeModel | undefined;
  private flat: TreeRow[] = [];
  /** The position of the keyboard cursor. */
  private cursor = 0;
  private selectedPath: string | undefined;

  constructor(private readonly callbacks: TreeCallbacks) {
    this.element.addEventListener("click", (event) => this.onClick(event));
    this.element.addEventListener("dblclick", (event) => {
      if (!closestTarget(event, ".twisty")) this.enter(this.positionAt(event));
    });
    this.element.addEventListener("keydown", (event) => {
      if (this.handleKey(event.key)) event.preventDefault();
    });
  }

  /** Starts over with the folder's first level. */
  setFolder(map: FolderMap | undefined): void {
    const listChildren = async (folder: Entry) => (await listFolder(folder)).children;
    this.model = map && new TreeModel(map.folder, map.listing.children, listChildren);
    this.flat = [];
    this.selectedPath = undefined;
    this.draw();
  }

  scrollToTop(): void {
    this.element.scrollTo(0, 0);
  }

  /** The shown row with this path. */
  find(path: string): Entry | undefined {
    return this.flat.filter(isEntryRow).find((row) => row.path === path);
  }

  setSelected(entry: Entry): void {
    this.selectedPath = entry.path;
    this.markRows();
  }

  /** Opens `folders`, outermost first and as far as they load, and goes to the selected row. */
  async revealSelected(folders: Entry[]): Promise<void> {
    const { model } = this;
    try {
      for (const folder of folders) await model?.open(folder);
    } catch {
      // The map shows the selection all the same.
    }
    if (model !== this.model) return;
    this.draw();
    const position = this.flat.findIndex(
      (row) => isEntryRow(row) && row.path === this.selectedPath,
    );
    if (position >= 0) this.setCursor(position);
  }

  private draw(): void {
    const cursorPath = this.entryAt(this.cursor)?.path;
    this.flat = this.model?.rows() ?? [];
    const total = this.model?.root.size || 1;
    this.element.replaceChildren(
      ...this.flat.map((row, position) => rowElement(row, position, total)),
    );
    // Rows may have come or gone above the cursor while a folder was loading.
    this.cursor = Math.max(
      0,
      this.flat.findIndex((row) => isEntryRow(row) && row.path === cursorPath),
    );
    this.markRows();
  }

  private markRows(): void {
    [...this.element.children].forEach((element, position) => {
      const row = this.entryAt(position);
      if (!row) return;
      setAttribute(element, "aria-selected", String(row.path === this.selectedPath));
      element.classList.toggle("active", position === this.cursor);
    });
    setAttribute(
      this.element,
      "aria-activedescendant",
      this.element.children[this.cursor]?.id ?? null,
    );
  }

  private entryAt(position: number): EntryRow | undefined {
    const row = this.flat[position];
    return isEntryRow(row) ? row : undefined;
  }

  private positionAt(event: Event): number {
    return Number(closestTarget(event, "[data-k]")?.dataset.k ?? -1);
  }

  private setCursor(position: number): void {
    this.cursor = position;
    this.markRows();
    this.element.children[position]?.scrollIntoView({ block: "nearest" });
  }

  /** Selects the first entry from `position` on in the given direction, passing "more" rows. */
  private moveTo(position: number, step = 1): void {
    if (!this.flat[position]) return;
    const row = this.entryAt(position);
    if (!row) return this.moveTo(position + step, step);
    this.setCursor(position);
    this.callbacks.onSelect(row);
  }

  private async toggle(row: EntryRow): Promise<void> {
    const { model } = this;
    try {
      if (row.open) model?.close(row);
      else await model?.open(row);
      if (model === this.model) this.draw();
    } catch (failure) {
      if (model === this.model) toastFailure(failure);
    }
  }

  private enter(position: number): void {
    const row = this.entryAt(position);
    if (row?.isDir && position > 0) this.callbacks.onEnter(row);
  }

  private onClick(event: MouseEvent): void {
    const position = this.positionAt(event);
    const row = this.entryAt(position);
    if (!row) return;
    this.moveTo(position);
    if (row.hasChildren && closestTarget(event, ".twisty")) void this.toggle(row);
    this.element.focus({ preventScroll: true });
  }

  private handleKey(key: string): boolean {
    const { cursor } = this;
    const row = this.entryAt(cursor);
    if (!row) return false;
    const actions: Record<string, () => unknown> = {
      ArrowDown: () => this.moveTo(cursor + 1),
      ArrowUp: () => this.moveTo(cursor - 1, -1),
      Home: () => this.moveTo(0),
      End: () => this.moveTo(this.flat.length - 1, -1),
      ArrowRight: () => row.isDir && (row.open ? this.moveTo(cursor + 1) : this.toggle(row)),
      ArrowLeft: () => (row.open && cursor > 0 ? this.toggle(row) : this.moveTo(row.parentRow)),
      Enter: () => this.enter(cursor),
      Backspace: () => this.callbacks.onUp(),
    };
    actions[key]?.();
    return key in actions;
  }
}
