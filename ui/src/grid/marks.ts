// Marking the query's words in names and paths.
import { el, setText } from "../common/dom";

export type Stretch = [start: number, end: number];

/** Lower case with every position kept: "İ", whose lower case is longer, stays as it is. */
function lowerInPlace(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  return text.replace(/[^İ]+/g, (run) => run.toLowerCase());
}

/** The stretches of `text` that hold a term, in order, with those that touch joined. */
export function matchRanges(text: string, terms: readonly string[], matchCase: boolean): Stretch[] {
  if (terms.length === 0) return [];
  const haystack = matchCase ? text : lowerInPlace(text);
  const found: Stretch[] = [];
  for (const term of terms) {
    const needle = matchCase ? term : term.toLowerCase();
    if (!needle || needle.length !== term.length) continue;
    let at = haystack.indexOf(needle);
    while (at >= 0) {
      found.push([at, at + needle.length]);
      at = haystack.indexOf(needle, at + needle.length);
    }
  }
  const joined: Stretch[] = [];
  for (const [start, end] of found.sort((a, b) => a[0] - b[0])) {
    const previous = joined.at(-1);
    if (previous && start <= previous[1]) previous[1] = Math.max(previous[1], end);
    else joined.push([start, end]);
  }
  return joined;
}

/**
 * Writes the text with its marked stretches, reusing the nodes the element holds: as a query is
 * typed the marks of a row mostly move or grow, so their nodes need only new texts.
 */
export function renderHighlighted(
  element: HTMLElement,
  text: string,
  terms: readonly string[],
  matchCase: boolean,
): void {
  const stretches = matchRanges(text, terms, matchCase);
  if (stretches.length === 0) return setText(element, text);
  const pieces: { text: string; marked: boolean }[] = [];
  let done = 0;
  for (const [start, end] of stretches) {
    if (start > done) pieces.push({ text: text.slice(done, start), marked: false });
    pieces.push({ text: text.slice(start, end), marked: true });
    done = end;
  }
  if (done < text.length) pieces.push({ text: text.slice(done), marked: false });
  let node = element.firstChild;
  for (const piece of pieces) {
    const fits = piece.marked
      ? node instanceof HTMLElement && node.tagName === "MARK"
      : node instanceof Text;
    if (!fits) {
      const fresh = piece.marked
        ? el("mark", { text: piece.text })
        : document.createTextNode(piece.text);
      element.insertBefore(fresh, node);
      node = fresh;
    } else if (piece.marked) setText(node as HTMLElement, piece.text);
    else if ((node as Text).data !== piece.text) (node as Text).data = piece.text;
    node = node!.nextSibling;
  }
  while (node) {
    const next = node.nextSibling;
    node.remove();
    node = next;
  }
}
