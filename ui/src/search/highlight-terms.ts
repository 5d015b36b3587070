// Which words of a query are marked in the results.

const FILTER_KEYS = new Set(
  "ext size dm dc path folder file case regex parent infolder content".split(" "),
);

/** A quoted phrase, possibly not closed yet, or a run up to white space, "|" or a quote. */
const PIECE = /"([^"]*)"?|[^\s|"]+/g;

/** What is to be marked of an unquoted piece: nothing of a negation or a filter but "path:". */
function plainText(piece: string): string {
  const word = piece.replace(/^<+|>+$/g, "");
  if (word.startsWith("!")) return "";
  const colon = word.indexOf(":");
  const key = word.slice(0, Math.max(colon, 0)).toLowerCase();
  if (key === "path") return word.slice(colon + 1);
  return FILTER_KEYS.has(key) ? "" : word;
}

/** The query's plain words without repeats, longest first. */
export function highlightTerms(query: string, regex: boolean): string[] {
  if (regex) return [];
  const terms = [...query.matchAll(PIECE)]
    .flatMap(([piece, phrase]) => (phrase ?? plainText(piece)).split(/[*?\\]+/))
    .filter(Boolean);
  return [...new Set(terms)].sort((a, b) => b.length - a.length);
}

/** Whether the query itself asks to be matched against paths. */
export function mentionsPath(query: string): boolean {
  return /\\|(^|\s)path:/i.test(query);
}
