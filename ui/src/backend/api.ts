// The page's door to the back end: one member per command. Replies may come in any order, so a
// caller whose request can be overtaken numbers its requests.
import { bridgeBackend, rawBridge, type Backend } from "./bridge";
import type {
  DirListing,
  DuvoroArgs,
  DuvoroReply,
  ExtStat,
  IndexStatus,
  ResultRow,
  Settings,
  SortKey,
  Suggestion,
  TreemapNode,
  UpdateInfo,
} from "./types";

let backend: Backend | undefined;
let settling: Promise<Backend> | undefined;

async function chooseBackend(): Promise<Backend> {
  const bridge = rawBridge();
  backend = bridge ? bridgeBackend(bridge) : (await import("../preview/mock")).createMockBackend();
  return backend;
}

/** Settles on the host's bridge or, without one, on the browser preview. */
export function initApi(): Promise<Backend> {
  return (settling ??= chooseBackend());
}

function requireBackend(): Backend {
  if (!backend) throw new Error("API not initialised");
  return backend;
}

async function callCommand<Reply = null>(command: string, args: object = {}): Promise<Reply> {
  return (await requireBackend().invoke(command, args)) as Reply;
}

export const api = {
  get isMock(): boolean {
    return backend?.isMock ?? false;
  },
  listen: async (event: string, handler: (payload: unknown) => void) =>
    requireBackend().listen(event, handler),

  duvoro: (args: DuvoroArgs) => callCommand<DuvoroReply>("duvoro", args),
  getRows: (gen: number, offset: number, count: number) =>
    callCommand<ResultRow[]>("get_rows", { gen, offset, count }),
  sortResults: (gen: number, sort: SortKey, descending: boolean) =>
    callCommand<{ gen: number }>("sort_results", { gen, sort, descending }),
  suggest: (text: string, cursor: number) => callCommand<Suggestion[]>("suggest", { text, cursor }),

  openItem: (ids: number[]) => callCommand("open_item", { ids }),
  revealItem: (ids: number[]) => callCommand("reveal_item", { ids }),
  copyPaths: (ids: number[]) => callCommand("copy_paths", { ids }),
  properties: (ids: number[]) => callCommand("properties", { ids }),

  dirChildren: (target: { id?: number; path?: string }) =>
    callCommand<DirListing>("dir_children", target),
  treemap: (id: number, maxNodes: number, minFraction: number) =>
    callCommand<TreemapNode[]>("treemap", { id, maxNodes, minFraction }),
  extStats: (id: number) => callCommand<ExtStat[]>("ext_stats", { id }),

  status: () => callCommand<IndexStatus>("status"),
  getSettings: () => callCommand<Settings>("get_settings"),
  saveSettings: (settings: Settings) => callCommand<Settings>("save_settings", { settings }),
  restartElevated: () => callCommand("restart_elevated"),
  pickFolder: () => callCommand<string | null>("pick_folder"),
  rebuildContent: () => callCommand("rebuild_content"),
  getVersion: () => callCommand<string>("get_version"),
  checkUpdate: () => callCommand<UpdateInfo>("check_update"),
  applyUpdate: () => callCommand("apply_update"),
  openUrl: (url: string) => callCommand("open_url", { url }),
};
