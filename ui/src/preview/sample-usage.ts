// The preview's disk-usage commands.
import type { DirListing, ExtStat, TreemapNode } from "../backend/types";
import { fullPath, type SampleEntry, type SampleIndex } from "./sample-index";

const LISTED_EXTENSIONS = 40;

function largestFirst<Item extends { size: number }>(items: Iterable<Item>): Item[] {
  return [...items].sort((a, b) => b.size - a.size);
}

function sum<Key extends string>(items: Record<Key, number>[], key: Key): number {
  return items.reduce((total, item) => total + item[key], 0);
}

function descendants(entry: SampleEntry): SampleEntry[] {
  const found = [entry];
  for (const { children } of found) found.push(...children);
  return found;
}

export function dirChildren(
  index: SampleIndex,
  { id, path }: { id?: number; path?: string },
): DirListing {
  const entry = id !== undefined ? index.byId(id) : path ? index.findFolder(path) : undefined;
  if (path && !entry) throw new Error(`not in the index: ${path}`);
  const children = largestFirst(entry?.children ?? index.volumes.map((volume) => volume.root));
  return {
    id: entry?.id ?? null,
    path: entry ? fullPath(entry) : "",
    size: sum(children, "size"),
    files: sum(children, "files"),
    children: children.map(({ id, name, isDir, size, files, ext }) => ({
      id,
      name,
      isDir,
      size,
      files,
      ext,
    })),
  };
}

/** The largest entries get nodes, and a parent is never smaller than its child. */
export function treemap(root: SampleEntry, maxNodes: number, minFraction: number): TreemapNode[] {
  const large = descendants(root).filter(({ size }) => size > 0 && size >= root.size * minFraction);
  // Each shown folder may need an aggregate too.
  const shown = new Set(largestFirst(large).slice(0, Math.ceil((maxNodes * 2) / 3)));
  const nodes: TreemapNode[] = [];
  const add = (
    { id, name, size, isDir, ext, children }: SampleEntry,
    parent: number,
    depth: number,
  ) => {
    const position = nodes.push({ id, parent, name, size, isDir, ext, depth }) - 1;
    const small = children.filter((child) => !shown.has(child));
    for (const child of largestFirst(children)) {
      if (shown.has(child)) add(child, position, depth + 1);
    }
    if (small.length === children.length || sum(small, "size") === 0) return;
    nodes.push({
      id: null,
      parent: position,
      name: `(${sum(small, "files")} files)`,
      size: sum(small, "size"),
      isDir: false,
      ext: "",
      depth: depth + 1,
    });
  };
  add(root, -1, 0);
  return nodes;
}

export function extStats(root: SampleEntry): ExtStat[] {
  const byExtension = new Map<string, ExtStat>();
  for (const { isDir, ext, size } of descendants(root)) {
    if (isDir) continue;
    const stat = byExtension.get(ext) ?? { ext, size: 0, count: 0 };
    byExtension.set(ext, { ext, size: stat.size + size, count: stat.count + 1 });
  }
  const stats = largestFirst(byExtension.values());
  const rest = stats.splice(LISTED_EXTENSIONS);
  if (rest.length > 0) {
    stats.push({ ext: "other", size: sum(rest, "size"), count: sum(rest, "count") });
  }
  return stats;
}
