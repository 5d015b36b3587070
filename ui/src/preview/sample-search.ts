// The preview's search commands: result sets, their rows, and suggestions.
import type {
  DuvoroArgs,
  DuvoroReply,
  ResultRow,
  ScopeArg,
  Settings,
  SortKey,
  Suggestion,
} from "../backend/types";
import { isWithin } from "../common/paths";
import { errorText } from "../common/values";
import { tokenAt } from "../search/tokens";
import { FILE_TYPES, FILE_WORDS } from "./sample-data";
import { fullPath, type SampleEntry, type SampleIndex } from "./sample-index";
import { DATE_WORDS, FILTERS, parseQuery, type Test } from "./sample-query";

const KEPT_RESULTS = 5;
const MAX_SUGGESTIONS = 12;

const SORT_VALUES: Record<SortKey, (entry: SampleEntry) => string | number> = {
  name: (entry) => entry.name.toLowerCase(),
  path: (entry) => entry.folder.toLowerCase(),
  type: (entry) => entry.ext,
  size: (entry) => entry.size,
  modified: (entry) => entry.modified,
  created: (entry) => entry.created,
};

const FILTER_VALUES = new Map([
  ["ext:", FILE_TYPES.map((type) => type.ext)],
  ["size:", [">1mb", ">10mb", ">100mb", ">1gb", "<1kb", "1mb..10mb"]],
  ["dm:", Object.keys(DATE_WORDS)],
  ["dc:", Object.keys(DATE_WORDS)],
]);

function sorted(entries: SampleEntry[], key: SortKey, descending: boolean): SampleEntry[] {
  const sign = descending ? -1 : 1;
  return entries
    .map((entry) => ({ entry, value: SORT_VALUES[key](entry) }))
    .sort((a, b) => (a.value < b.value ? -sign : a.value > b.value ? sign : 0))
    .map(({ entry }) => entry);
}

export class SampleSearch {
  private readonly results = new Map<number, { entries: SampleEntry[]; snippet?: string }>();
  private gen = 0;

  constructor(
    private readonly index: SampleIndex,
    private readonly settings: () => Settings,
  ) {}

  search(args: DuvoroArgs): DuvoroReply {
    const started = performance.now();
    let matches: Test;
    try {
      matches = parseQuery(args.query, args);
    } catch (failure) {
      return { gen: this.gen, total: 0, elapsedMs: 0, error: errorText(failure) };
    }
    const inScope = this.scopeTest(args.scope);
    const ofKind: Test = (entry) =>
      args.filter === "all" || entry.isDir === (args.filter === "folders");
    const found = this.index.entries.filter(
      (entry) => ofKind(entry) && matches(entry) && inScope(entry),
    );
    const word = /content:"?([^\s"]+)/i.exec(args.query)?.[1];
    const gen = this.keep(
      sorted(found, args.sort, args.descending),
      word && `… as agreed, the ${word} is attached …`,
    );
    return { gen, total: found.length, elapsedMs: performance.now() - started };
  }

  rows(gen: number, offset: number, count: number): ResultRow[] {
    const { entries, snippet } = this.result(gen);
    return entries
      .slice(offset, offset + count)
      .map(({ id, name, folder: path, ext, size, isDir, modified, created }) => ({
        id,
        name,
        path,
        ext,
        size,
        isDir,
        modified,
        created,
        snippet,
      }));
  }

  sort(gen: number, key: SortKey, descending: boolean): { gen: number } {
    const { entries, snippet } = this.result(gen);
    return { gen: this.keep(sorted(entries, key, descending), snippet) };
  }

  suggest(text: string, cursor: number): Suggestion[] {
    const offer = (
      kind: Suggestion["kind"],
      candidates: string[],
      { text: typed, start, end } = tokenAt(text, cursor),
    ) =>
      candidates
        .filter(
          (candidate) =>
            candidate !== typed && candidate.toLowerCase().startsWith(typed.toLowerCase()),
        )
        .map((insert) => ({ label: insert, insert, kind, start, end }));

    const history = offer("history", this.settings().history, { text, start: 0, end: text.length });
    const word = tokenAt(text, cursor).text.toLowerCase();
    if (!word) return history;
    const key = /^\w{2,}:/.exec(word)?.[0] ?? "";
    const values = FILTER_VALUES.get(key) ?? [];
    const folders = this.index.volumes
      .flatMap(({ root }) => [root, ...root.children])
      .filter((entry) => entry.isDir);
    return [
      ...history,
      ...offer(
        key === "ext:" ? "ext" : "keyword",
        values.map((value) => key + value),
      ),
      ...offer(
        "keyword",
        Object.keys(FILTERS).map((name) => `${name}:`),
      ),
      ...offer(
        "folder",
        word.includes("\\") ? folders.map((folder) => key + fullPath(folder)) : [],
      ),
      ...offer("name", FILE_WORDS),
    ].slice(0, MAX_SUGGESTIONS);
  }

  private scopeTest(scope: ScopeArg): Test {
    if (scope.kind === "all") return () => true;
    const groups = this.settings().scope_groups;
    const folders =
      scope.kind === "folder"
        ? [scope.path]
        : (groups.find(({ name }) => name === scope.name)?.folders ?? []);
    return (entry) => folders.some((folder) => isWithin(entry.folder, folder));
  }

  private keep(entries: SampleEntry[], snippet: string | undefined): number {
    this.results.set(++this.gen, { entries, snippet });
    this.results.delete(this.gen - KEPT_RESULTS);
    return this.gen;
  }

  private result(gen: number) {
    const result = this.results.get(gen);
    if (!result) throw new Error("Result set expired");
    return result;
  }
}
