// Editing the word at the cursor of the query box.
import type { Suggestion } from "../backend/types";
import { clamp } from "../common/values";

export interface Token {
  start: number;
  end: number;
  text: string;
}

export interface Edit {
  text: string;
  cursor: number;
}

/** Words end at spaces outside double quotes; a cursor right after a word belongs to it. */
export function tokenAt(text: string, cursor: number): Token {
  const position = clamp(cursor, 0, text.length);
  let start = 0;
  let end = 0;
  for (let quoted = false; end < text.length; end++) {
    if (text[end] === '"') quoted = !quoted;
    if (text[end] !== " " || quoted) continue;
    if (end >= position) break;
    start = end + 1;
  }
  return { start, end, text: text.slice(start, end) };
}

/** A negated word stays negated; a space follows unless a keyword still needs its value. */
export function replaceToken(text: string, cursor: number, insert: string): Edit {
  const token = tokenAt(text, cursor);
  const negation = token.text.startsWith("!") && !insert.startsWith("!") ? "!" : "";
  const after = text.slice(token.end);
  const space = insert.endsWith(":") || after.startsWith(" ") ? "" : " ";
  const head = text.slice(0, token.start) + negation + insert + space;
  return { text: head + after, cursor: head.length };
}

/** The suggestion's own range holds only for `suggestedFor`, the text it was made for. */
export function applySuggestion(
  { text, cursor }: Edit,
  { insert, kind, start, end }: Suggestion,
  suggestedFor: string,
): Edit {
  if (text === suggestedFor && 0 <= start && start <= end && end <= text.length) {
    return { text: text.slice(0, start) + insert + text.slice(end), cursor: start + insert.length };
  }
  if (kind === "history") return { text: insert, cursor: insert.length };
  return replaceToken(text, cursor, insert);
}
