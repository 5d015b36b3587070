// One folder as the disk-usage view shows it: its listing, treemap nodes and file types.
//
// A new scan of a volume hands the ids to other entries, so an id is good only within the answers
// it came with. Whatever outlives them is named by its path.
import { api } from "../backend/api";
import type { DirListing, ExtStat, TreemapNode } from "../backend/types";
import { joinPath, pathCrumbs } from "../common/paths";
import { translate } from "../i18n/i18n";

const MAX_NODES = 4000;
const MIN_FRACTION = 0.00002;

/** The statistics' name for all the extensions too small to be listed. */
export const OTHER_EXT = "other";

/** A file, a folder, or an aggregate of small ones, whose id is below -1. */
export interface Entry {
  id: number;
  name: string;
  /** For an aggregate: its folder's path, " · " and its name. */
  path: string;
  size: number;
  isDir: boolean;
  ext: string;
}

export interface MapNode extends Entry {
  parent: number;
}

export interface FolderTarget {
  path: string;
  id?: number;
}

export function isFile(entry: Entry): boolean {
  return entry.id >= 0 && !entry.isDir;
}

/** An id tells apart what a path cannot (a trailing space), but counts only if the path agrees. */
export async function listFolder({ id, path }: FolderTarget): Promise<DirListing> {
  const listing =
    id === undefined ? undefined : await api.dirChildren({ id }).catch(() => undefined);
  return listing?.path === path ? listing : api.dirChildren({ path });
}

export class FolderMap {
  readonly folder: Entry;
  readonly nodes: MapNode[] = [];
  private readonly nodeIndex = new Map<number, number>();
  private readonly topExts: Set<string>;

  static async load(target: FolderTarget): Promise<FolderMap> {
    const listing = await listFolder(target);
    const { id } = listing;
    if (id === null) throw new Error(translate("du.notFolder"));
    const [nodes, stats] = await Promise.all([
      api.treemap(id, MAX_NODES, MIN_FRACTION),
      api.extStats(id),
    ]);
    return new FolderMap({ ...listing, id }, nodes, stats);
  }

  constructor(
    readonly listing: DirListing & { id: number },
    nodes: TreemapNode[],
    readonly stats: ExtStat[],
  ) {
    const { id, path, size } = listing;
    this.folder = {
      id,
      path,
      size,
      name: pathCrumbs(path).at(-1)?.label ?? path,
      isDir: true,
      ext: "",
    };
    this.topExts = new Set(stats.map((stat) => stat.ext).filter((ext) => ext !== OTHER_EXT));
    nodes.forEach((node, position) => {
      const numbered = { ...node, id: node.id ?? -(position + 2), path: this.pathOf(node) };
      this.nodes.push(numbered);
      this.nodeIndex.set(numbered.id, position);
    });
  }

  /** -1 for an entry that the treemap did not reach. */
  positionOf(entry: Entry): number {
    const position = this.nodeIndex.get(entry.id) ?? -1;
    return this.nodes[position]?.path === entry.path ? position : -1;
  }

  /** The nodes from just below this folder down to the given one. */
  lineage(position: number): MapNode[] {
    const lineage: MapNode[] = [];
    for (let at = position; at > 0; at = this.nodes[at]!.parent) lineage.unshift(this.nodes[at]!);
    return lineage;
  }

  /** The legend entry that counts a file; undefined for folders and aggregates. */
  legendExtOf(entry: Entry): string | undefined {
    if (!isFile(entry)) return undefined;
    return this.topExts.has(entry.ext) ? entry.ext : OTHER_EXT;
  }

  private pathOf({ id, parent, name }: TreemapNode): string {
    const folder = this.nodes[parent]?.path;
    if (folder === undefined) return this.listing.path;
    return id === null ? `${folder} · ${name}` : joinPath(folder, name);
  }
}
