// The back end of the browser preview: every command answered from sample data, for working on
// the page alone. The program never loads it.
import type { Backend } from "../backend/bridge";
import type { DuvoroArgs, Settings, SortKey } from "../backend/types";
import { nextTask } from "../common/dom";
import { errorText } from "../common/values";
import { defaultWidths } from "../grid/columns";
import { PICKED_FOLDERS } from "./sample-data";
import { fullPath, SAMPLE_SHARE, SampleIndex } from "./sample-index";
import { SampleSearch } from "./sample-search";
import { SampleStatus } from "./sample-status";
import { dirChildren, extStats, treemap } from "./sample-usage";

type Commands = Record<string, (args: never) => unknown>;
type Ids = { ids: number[] };

const VERSION = "0.2.0";
const STORAGE_KEY = "ruze-mock-settings";
const CHANGE_INTERVAL_MS = 30_000;
const CHANGED_FILES = 20;
const STATUS_INTERVAL_MS = 700;

const DEFAULT_SETTINGS: Settings = {
  drives: { C: true, D: true, E: false },
  exclude: ["C:\\Windows\\Temp"],
  show_hidden: false,
  scope_groups: [{ name: "Projects", folders: ["C:\\DEV", "C:\\Users"] }],
  smb: [{ path: SAMPLE_SHARE, enabled: true, rescan_minutes: 60, content: false }],
  content: {
    enabled: false,
    folders: [],
    extensions: "pdf docx xlsx pptx odt ods txt md csv rtf".split(" "),
    max_file_mb: 50,
  },
  hotkey: "Ctrl+Alt+Space",
  theme: "system",
  columns: defaultWidths(),
  history: ["report ext:pdf", "size:>100mb", "sutartis dm:thisyear"],
  minimize_to_tray: true,
  auto_update: true,
};

function storedSettings(): Settings {
  try {
    return { ...DEFAULT_SETTINGS, ...JSON.parse(localStorage.getItem(STORAGE_KEY) ?? "{}") };
  } catch {
    return DEFAULT_SETTINGS;
  }
}

function unavailable(): never {
  throw new Error("Not available in the browser preview");
}

class MockBackend implements Backend {
  readonly isMock = true;
  private settings = storedSettings();
  private picks = 0;
  private readonly events = new EventTarget();
  private readonly search: SampleSearch;
  private readonly status: SampleStatus;

  private readonly commands: Commands = {
    duvoro: (args: DuvoroArgs) => this.search.search(args),
    get_rows: (args: { gen: number; offset: number; count: number }) =>
      this.search.rows(args.gen, args.offset, args.count),
    sort_results: (args: { gen: number; sort: SortKey; descending: boolean }) =>
      this.search.sort(args.gen, args.sort, args.descending),
    suggest: (args: { text: string; cursor: number }) =>
      this.search.suggest(args.text, args.cursor),
    status: () => this.status.next(),
    get_settings: () => this.settings,
    save_settings: ({ settings }: { settings: Settings }) => {
      localStorage.setItem(STORAGE_KEY, JSON.stringify(settings));
      return (this.settings = structuredClone(settings));
    },
    dir_children: (args: { id?: number; path?: string }) => dirChildren(this.index, args),
    treemap: (args: { id: number; maxNodes?: number; minFraction?: number }) =>
      treemap(this.index.byId(args.id), args.maxNodes ?? 4000, args.minFraction ?? 0),
    ext_stats: ({ id }: { id: number }) => extStats(this.index.byId(id)),
    copy_paths: (args: Ids) => navigator.clipboard.writeText(this.paths(args).join("\r\n")),
    open_item: (args: Ids) => console.info("[mock] open", this.paths(args)),
    reveal_item: (args: Ids) => console.info("[mock] reveal", this.paths(args)),
    properties: (args: Ids) => console.info("[mock] properties", this.paths(args)),
    pick_folder: () => PICKED_FOLDERS[this.picks++ % PICKED_FOLDERS.length],
    rebuild_content: () => this.status.restartContent(),
    get_version: () => VERSION,
    check_update: () => ({ available: false, current: VERSION }),
    restart_elevated: unavailable,
    apply_update: unavailable,
  };

  constructor(private readonly index: SampleIndex) {
    this.search = new SampleSearch(index, () => this.settings);
    this.status = new SampleStatus(index, () => this.settings.content.enabled);
    setInterval(() => {
      index.touchFiles(CHANGED_FILES);
      this.emit("index-changed", null);
    }, CHANGE_INTERVAL_MS);
    setInterval(() => {
      if (this.status.isChanging()) this.emit("index-status", this.status.next());
    }, STATUS_INTERVAL_MS);
  }

  /** Like the program's, a reply is a copy and never arrives at once, and a failure is a text. */
  async invoke(command: string, args: object = {}): Promise<unknown> {
    if (!Object.hasOwn(this.commands, command)) throw `Unknown command ${command}`;
    await nextTask();
    try {
      return structuredClone((await this.commands[command]!(args as never)) ?? null);
    } catch (failure) {
      throw errorText(failure);
    }
  }

  async listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
    const listener = (sent: Event) => handler((sent as MessageEvent).data);
    this.events.addEventListener(event, listener);
    return () => this.events.removeEventListener(event, listener);
  }

  private emit(event: string, data: unknown): void {
    this.events.dispatchEvent(new MessageEvent(event, { data }));
  }

  private paths({ ids }: Ids): string[] {
    return ids.map((id) => fullPath(this.index.byId(id)));
  }
}

export function createMockBackend(): Backend {
  const started = performance.now();
  const index = new SampleIndex();
  const elapsed = Math.round(performance.now() - started);
  console.info(`[mock] generated ${index.entries.length} entries in ${elapsed} ms`);
  return new MockBackend(index);
}
