// A small likeness of the query language, enough to work on the page without the program.
import type { DuvoroArgs } from "../backend/types";
import { isWithin } from "../common/paths";
import { fullPath, type SampleEntry } from "./sample-index";

export type Test = (entry: SampleEntry) => boolean;
type Options = Pick<DuvoroArgs, "matchCase" | "wholeWord" | "matchPath" | "regex">;
type Span = [from: number, to: number];

const DAY_MS = 24 * 3600 * 1000;
const SIZE_UNITS = ["b", "kb", "mb", "gb", "tb"];
const DOCUMENT_TYPES = ["pdf", "docx", "txt", "md"];

/** Each word as a span of days back from now. */
export const DATE_WORDS: Record<string, Span> = {
  today: [0, 1],
  yesterday: [1, 2],
  thisweek: [0, 7],
  lastweek: [7, 14],
  thismonth: [0, 30],
  lastmonth: [30, 60],
  thisyear: [0, 365],
  lastyear: [365, 730],
};

/** A filter, whose value may start with a comparison; a word; or an operator. */
const TOKEN = /\w+:[<>]?(?:"[^"]*"?|[^\s|<>"])*|(?:"[^"]*"?|[^\s|<>!"])(?:"[^"]*"?|[^\s|<>"])*|\S/g;

function textTest(text: string, options: Options): Test {
  let pattern = text;
  if (!options.regex) {
    pattern = text
      .replace(/[.+^${}()|[\]\\]/g, "\\$&")
      .replaceAll("*", ".*")
      .replaceAll("?", ".");
    if (/[*?]/.test(text)) pattern = `^${pattern}$`;
    else if (options.wholeWord) pattern = `\\b${pattern}\\b`;
  }
  const expression = new RegExp(pattern, options.matchCase ? "" : "i");
  const inPath = options.matchPath || (!options.regex && text.includes("\\"));
  return (entry) => expression.test(inPath ? fullPath(entry) : entry.name);
}

function sizeSpan(text: string): Span {
  const match = /^([\d.]+)([kmgt]?b)?$/i.exec(text);
  if (!match) throw new Error(`invalid size "${text}"`);
  const bytes = Number(match[1]) * 1024 ** SIZE_UNITS.indexOf(match[2]?.toLowerCase() ?? "b");
  return [bytes, bytes + 1];
}

function dateSpan(text: string): Span {
  const days = Object.hasOwn(DATE_WORDS, text) ? DATE_WORDS[text] : undefined;
  if (days) return [Date.now() - days[1] * DAY_MS, Date.now() - days[0] * DAY_MS];
  const start = Date.parse(text);
  if (Number.isNaN(start)) throw new Error(`invalid date "${text}"`);
  return [start, start + (text.length === 4 ? 365 : 1) * DAY_MS];
}

/** "a", ">a", "<a" or "a..b". */
function spanTest(
  field: "size" | "modified" | "created",
  value: string,
  spanOf: (text: string) => Span,
): Test {
  const [low = "", high = low] = value.split("..");
  let span: Span;
  if (value.startsWith(">")) span = [spanOf(value.slice(1))[1], Infinity];
  else if (value.startsWith("<")) span = [-Infinity, spanOf(value.slice(1))[0]];
  else span = [spanOf(low)[0], spanOf(high)[1]];
  return (entry) => entry[field] >= span[0] && entry[field] < span[1];
}

const all =
  (...tests: Test[]): Test =>
  (entry) =>
    tests.every((test) => test(entry));

export const FILTERS: Record<string, (value: string, options: Options) => Test> = {
  ext: (value) => {
    const extensions = value.toLowerCase().split(/[;,]/);
    return (entry) => !entry.isDir && extensions.includes(entry.ext);
  },
  size: (value) => spanTest("size", value, sizeSpan),
  dm: (value) => spanTest("modified", value, dateSpan),
  dc: (value) => spanTest("created", value, dateSpan),
  path: (value, options) => textTest(value, { ...options, matchPath: true }),
  folder: (value, options) => all((entry) => entry.isDir, textTest(value, options)),
  file: (value, options) => all((entry) => !entry.isDir, textTest(value, options)),
  case: (value, options) => textTest(value, { ...options, matchCase: true }),
  regex: (value, options) => textTest(value, { ...options, regex: true }),
  parent: (value) => (entry) => isWithin(entry.folder, value) && isWithin(value, entry.folder),
  infolder: (value) => (entry) => isWithin(entry.folder, value),
  // There are no documents to read, so every fortieth one holds the word.
  content: (value) => (entry) =>
    DOCUMENT_TYPES.includes(entry.ext) && (entry.id + value.length) % 40 === 0,
};

class Parser {
  private readonly tokens: string[];

  constructor(
    query: string,
    private readonly options: Options,
  ) {
    this.tokens = query.match(TOKEN) ?? [];
  }

  query(): Test {
    const test = this.sequence();
    if (this.tokens.length > 0) throw new Error('unexpected ">"');
    return test;
  }

  private take(token: string): boolean {
    return this.tokens[0] === token && this.tokens.shift() === token;
  }

  private sequence(): Test {
    const tests: Test[] = [];
    while (this.tokens.length > 0 && this.tokens[0] !== ">") tests.push(this.alternatives());
    return all(...tests);
  }

  private alternatives(): Test {
    const tests = [this.term()];
    while (this.take("|")) tests.push(this.term());
    return (entry) => tests.some((test) => test(entry));
  }

  private term(): Test {
    if (this.take("!")) {
      const negated = this.term();
      return (entry) => !negated(entry);
    }
    if (this.take("<")) {
      const group = this.sequence();
      if (!this.take(">")) throw new Error('missing ">"');
      return group;
    }
    const word = this.tokens.shift();
    if (word === undefined || word === "|" || word === ">") throw new Error("a term is missing");
    const key = /^(\w+):/.exec(word)?.[1]?.toLowerCase() ?? "";
    const text = word.replaceAll('"', "");
    return Object.hasOwn(FILTERS, key)
      ? FILTERS[key]!(text.slice(key.length + 1), this.options)
      : textTest(text, this.options);
  }
}

/** Throws when the query is malformed. */
export function parseQuery(query: string, options: Options): Test {
  return options.regex ? textTest(query, options) : new Parser(query, options).query();
}
