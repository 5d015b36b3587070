// Which folders of the disk-usage tree are loaded and open, and the rows that makes.
import type { DirChild } from "../backend/types";
import { joinPath } from "../common/paths";
import type { Entry } from "./folder-map";

const MAX_CHILDREN_SHOWN = 1000;

export interface EntryRow extends Entry {
  /** 1 for the current folder. */
  level: number;
  /** The parent's position among the rows; -1 for the first row. */
  parentRow: number;
  open: boolean;
  hasChildren: boolean;
}

/** Stands for the children of a folder beyond those shown. */
export interface MoreRow {
  level: number;
  more: number;
}

export type TreeRow = EntryRow | MoreRow;

export function isEntryRow(row: TreeRow | undefined): row is EntryRow {
  return row !== undefined && !("more" in row);
}

/** Folders are kept by path: listings loaded at different times may use the same id. */
export class TreeModel {
  private readonly loaded = new Map<string, DirChild[]>();
  private readonly expanded = new Set<string>();

  constructor(
    readonly root: Entry,
    children: DirChild[],
    private readonly listChildren: (folder: Entry) => Promise<DirChild[]>,
  ) {
    this.loaded.set(root.path, children);
    this.expanded.add(root.path);
  }

  async open(folder: Entry): Promise<void> {
    if (!this.loaded.has(folder.path)) {
      this.loaded.set(folder.path, await this.listChildren(folder));
    }
    this.expanded.add(folder.path);
  }

  close(folder: Entry): void {
    this.expanded.delete(folder.path);
  }

  rows(): TreeRow[] {
    const rows: TreeRow[] = [];
    const add = (entry: Entry, files: number, level: number, parentRow: number) => {
      const children = this.loaded.get(entry.path);
      const open = this.expanded.has(entry.path);
      const hasChildren = entry.isDir && (children?.length ?? files) > 0;
      const position = rows.push({ ...entry, level, parentRow, open, hasChildren }) - 1;
      if (!open || !children) return;
      for (const child of children.slice(0, MAX_CHILDREN_SHOWN)) {
        add({ ...child, path: joinPath(entry.path, child.name) }, child.files, level + 1, position);
      }
      const more = children.length - MAX_CHILDREN_SHOWN;
      if (more > 0) rows.push({ level: level + 1, more });
    };
    add(this.root, 0, 1, -1);
    return rows;
  }
}
