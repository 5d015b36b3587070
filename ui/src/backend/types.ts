// The records that the page and the back end exchange.

export type SortKey = "name" | "path" | "type" | "size" | "modified" | "created";
export type KindFilter = "all" | "files" | "folders";

export type ScopeArg =
  { kind: "all" } | { kind: "folder"; path: string } | { kind: "group"; name: string };

export interface DuvoroArgs {
  query: string;
  scope: ScopeArg;
  sort: SortKey;
  descending: boolean;
  matchCase: boolean;
  wholeWord: boolean;
  matchPath: boolean;
  regex: boolean;
  filter: KindFilter;
}

export interface DuvoroReply {
  gen: number;
  total: number;
  elapsedMs: number;
  error?: string;
}

export interface ResultRow {
  id: number;
  name: string;
  /** The parent folder; empty for a root. */
  path: string;
  ext: string;
  size: number;
  isDir: boolean;
  /** Unix milliseconds; 0 when missing. */
  modified: number;
  created: number;
  snippet?: string;
}

export interface Suggestion {
  label: string;
  insert: string;
  kind: "history" | "keyword" | "ext" | "folder" | "name";
  /** The stretch of the query that `insert` replaces. */
  start: number;
  end: number;
}

export interface VolumeStatus {
  root: string;
  kind: string;
  entries: number;
  state: string;
  progress?: number | null;
  scanned?: number;
  error?: string;
}

export interface ContentStatus {
  enabled: boolean;
  running: boolean;
  queued: number;
  done: number;
  failed: number;
  docs: number;
  current: string;
}

export interface IndexStatus {
  elevated: boolean;
  volumes: VolumeStatus[];
  content: ContentStatus;
  totalEntries: number;
  hotkeyError?: string;
}

export interface ScopeGroup {
  name: string;
  folders: string[];
}

export interface SmbShare {
  path: string;
  enabled: boolean;
  rescan_minutes: number;
  content: boolean;
}

export interface ContentSettings {
  enabled: boolean;
  folders: string[];
  extensions: string[];
  max_file_mb: number;
}

/** The stored record may hold more keys; the page passes them through. */
export interface Settings {
  drives: Record<string, boolean>;
  exclude: string[];
  show_hidden: boolean;
  scope_groups: ScopeGroup[];
  smb: SmbShare[];
  content: ContentSettings;
  hotkey: string;
  theme: string;
  columns: Record<string, unknown>;
  history: string[];
  minimize_to_tray: boolean;
  auto_update?: boolean;
}

export interface DirChild {
  id: number;
  name: string;
  isDir: boolean;
  size: number;
  files: number;
  ext: string;
}

/** With `id` null, the children are the indexed roots. */
export interface DirListing {
  id: number | null;
  path: string;
  size: number;
  files: number;
  children: DirChild[];
}

export interface TreemapNode {
  /** Null for an aggregate of small files or folders. */
  id: number | null;
  /** The parent's position in the list; -1 for the first node. */
  parent: number;
  name: string;
  size: number;
  isDir: boolean;
  ext: string;
  depth: number;
}

export interface ExtStat {
  ext: string;
  size: number;
  count: number;
}

export interface UpdateInfo {
  available: boolean;
  current: string;
  version?: string;
  notes?: string;
  sizeBytes?: number;
  error?: string;
}
