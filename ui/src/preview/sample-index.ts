// A made-up file index for the browser preview, the same on every start.
import { joinPath, withoutTrailingBackslash } from "../common/paths";
import { FILE_TYPES, FILE_WORDS, FOLDER_WORDS, SYSTEM_FOLDERS } from "./sample-data";

export interface SampleEntry {
  id: number;
  parent: SampleEntry | undefined;
  name: string;
  /** The parent's path; empty for a root. */
  folder: string;
  ext: string;
  isDir: boolean;
  /** For a folder, of everything below it. */
  size: number;
  files: number;
  modified: number;
  created: number;
  children: SampleEntry[];
}

export interface SampleVolume {
  root: SampleEntry;
  kind: "ntfs" | "smb";
  entries: number;
}

const SEED = 20261219;
const YEAR_MS = 365 * 24 * 3600 * 1000;
const TOTAL_WEIGHT = FILE_TYPES.reduce((sum, type) => sum + type.weight, 0);
const NO_CHILDREN: SampleEntry[] = [];

export const SAMPLE_SHARE = "\\\\office\\shared";

export function fullPath(entry: SampleEntry): string {
  return joinPath(entry.folder, entry.name);
}

function mulberry32(seed: number): () => number {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let mixed = Math.imul(seed ^ (seed >>> 15), seed | 1);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), mixed | 61);
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 2 ** 32;
  };
}

export class SampleIndex {
  /** By id; a parent comes before its children. */
  readonly entries: SampleEntry[] = [];
  readonly volumes: SampleVolume[];
  private readonly random = mulberry32(SEED);
  private readonly now = Date.now();

  constructor() {
    this.volumes = [
      this.growVolume("C:\\", "ntfs", 200_000, SYSTEM_FOLDERS),
      this.growVolume("D:\\", "ntfs", 80_000),
      this.growVolume(`${SAMPLE_SHARE}\\`, "smb", 20_000),
    ];
    this.sumTotals();
  }

  byId(id: number): SampleEntry {
    const entry = this.entries[id];
    if (!entry) throw new Error(`entry ${id} no longer exists`);
    return entry;
  }

  findFolder(path: string): SampleEntry | undefined {
    const keyOf = (text: string) => withoutTrailingBackslash(text).toLowerCase();
    const key = keyOf(path);
    return this.entries.find((entry) => entry.isDir && keyOf(fullPath(entry)) === key);
  }

  /** Gives some files a new size and time, as if the user had been at work. */
  touchFiles(count: number): void {
    const files = this.entries.filter((entry) => !entry.isDir);
    for (let i = 0; i < count; i++) {
      const file = this.pick(files);
      file.size = Math.round(file.size * (0.5 + this.random()));
      file.modified = Date.now();
    }
    this.sumTotals();
  }

  private between(low: number, high: number): number {
    return low + Math.floor(this.random() * (high - low + 1));
  }

  private pick<Item>(items: readonly Item[]): Item {
    return items[this.between(0, items.length - 1)]!;
  }

  private subfolderCount(depth: number): number {
    if (depth <= 1) return this.between(5, 12);
    if (depth <= 4) return this.between(1, 5);
    return this.between(0, depth <= 8 ? 3 : 1);
  }

  private growVolume(
    path: string,
    kind: SampleVolume["kind"],
    limit: number,
    topFolders?: string[],
  ): SampleVolume {
    const root = this.add(undefined, "", path, true);
    const hasRoom = () => this.entries.length - root.id < limit;
    const queue = [{ folder: root, depth: 0 }];
    for (const { folder, depth } of queue) {
      const path = fullPath(folder);
      const names = (depth === 0 && topFolders) || this.folderNames(this.subfolderCount(depth));
      for (const name of names) {
        if (hasRoom()) queue.push({ folder: this.add(folder, path, name, true), depth: depth + 1 });
      }
      for (let files = Math.floor(60 * this.random() ** 2); files > 0 && hasRoom(); files--) {
        this.addFile(folder, path);
      }
    }
    return { root, kind, entries: this.entries.length - root.id };
  }

  private folderNames(count: number): string[] {
    const names: string[] = [];
    while (names.length < count) {
      const word = this.pick(FOLDER_WORDS);
      names.push(names.includes(word) ? `${word} ${names.length}` : word);
    }
    return names;
  }

  private addFile(parent: SampleEntry, folder: string): void {
    let draw = this.random() * TOTAL_WEIGHT;
    const { ext, logSize } = FILE_TYPES.find((type) => (draw -= type.weight) < 0) ?? FILE_TYPES[0]!;
    const suffix = this.random() < 0.6 ? `_${this.between(1, 9999)}` : ` (${this.between(1, 4)})`;
    const name = `${this.pick(FILE_WORDS)}${suffix}.${ext}`;
    if (parent.children.some((sibling) => sibling.name === name)) return;
    const normal =
      Math.sqrt(-2 * Math.log(1 - this.random())) * Math.cos(2 * Math.PI * this.random());
    Object.assign(this.add(parent, folder, name, false), {
      ext,
      size: Math.round(Math.exp(logSize + 1.2 * normal)),
    });
  }

  private add(
    parent: SampleEntry | undefined,
    folder: string,
    name: string,
    isDir: boolean,
  ): SampleEntry {
    const modified = Math.round(this.now - 6 * YEAR_MS * this.random() ** 2);
    const created = Math.round(modified - 2 * YEAR_MS * this.random() ** 2);
    const children = isDir ? [] : NO_CHILDREN;
    const entry = {
      id: this.entries.length,
      parent,
      folder,
      name,
      ext: "",
      isDir,
      size: 0,
      files: 1,
      modified,
      created,
      children,
    };
    this.entries.push(entry);
    parent?.children.push(entry);
    return entry;
  }

  private sumTotals(): void {
    for (let id = this.entries.length - 1; id >= 0; id--) {
      const entry = this.entries[id]!;
      if (!entry.isDir) continue;
      entry.size = entry.children.reduce((sum, child) => sum + child.size, 0);
      entry.files = entry.children.reduce((sum, child) => sum + child.files, 0);
    }
  }
}
