// The squarified treemap of Bruls, Huizing and van Wijk: values become rectangles of
// proportional area, laid in rows that keep them as near to square as a greedy choice can.
//
// A map is laid out anew at every size the window passes through, a few thousand values each
// time, so the values are ordered as positions and the rows are ranges of them: nothing is made
// but the rectangles handed back.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * Where the row that starts at `start` of the ordered values ends: it takes as many as do not
 * worsen its aspect ratio.
 */
function rowEnd(
  values: readonly number[],
  order: readonly number[],
  start: number,
  scale: number,
  side: number,
): number {
  const largest = values[order[start]!]! * scale;
  let area = 0;
  let worst = Infinity;
  let end = start;
  for (; end < order.length; end++) {
    const smallest = values[order[end]!]! * scale;
    area += smallest;
    const ratio = Math.max((side ** 2 * largest) / area ** 2, area ** 2 / (side ** 2 * smallest));
    if (ratio > worst) break;
    worst = ratio;
  }
  return end;
}

function sumOf(values: readonly number[], order: readonly number[], from: number, to: number) {
  let sum = 0;
  for (let at = from; at < to; at++) sum += values[order[at]!]!;
  return sum;
}

/** A row of the ordered values from `from` to `to`, laid `thickness` deep at `across`. */
interface Row {
  from: number;
  to: number;
  /** A column at the left of the free rectangle, or a strip at its top. */
  column: boolean;
  across: number;
  thickness: number;
}

/**
 * Gives each item of the row its stretch along the row, from `start`: its share of the area over
 * the row's thickness, but for the last item, which takes what is left of `length`, so that
 * rounding leaves no gap.
 */
function layRow(
  rects: Rect[],
  values: readonly number[],
  order: readonly number[],
  scale: number,
  { from, to, column, across, thickness }: Row,
  start: number,
  length: number,
): void {
  let offset = start;
  for (let at = from; at < to; at++) {
    const rect = rects[order[at]!]!;
    const extent =
      at === to - 1 ? start + length - offset : (values[order[at]!]! * scale) / thickness;
    if (column) Object.assign(rect, { x: across, w: thickness, y: offset, h: extent });
    else Object.assign(rect, { y: across, h: thickness, x: offset, w: extent });
    offset += extent;
  }
}

/** One rectangle per value, in the values' order; empty for a value that is not above 0. */
export function squarify(
  values: readonly number[],
  x: number,
  y: number,
  w: number,
  h: number,
): Rect[] {
  const rects: Rect[] = [];
  for (let i = 0; i < values.length; i++) rects.push({ x, y, w: 0, h: 0 });
  if (w <= 0 || h <= 0) return rects;
  // Largest first; equal values keep their order.
  const order: number[] = [];
  for (let i = 0; i < values.length; i++) {
    if (Number.isFinite(values[i]) && values[i]! > 0) order.push(i);
  }
  order.sort((a, b) => values[b]! - values[a]! || a - b);

  const free = { x, y, w, h };
  let remaining = sumOf(values, order, 0, order.length);
  for (let placed = 0; placed < order.length && free.w > 0 && free.h > 0;) {
    const scale = (free.w * free.h) / remaining;
    const end = rowEnd(values, order, placed, scale, Math.min(free.w, free.h));
    const rowSum = sumOf(values, order, placed, end);
    // A row lies along the shorter side.
    const column = free.w >= free.h;
    const depth = column ? free.w : free.h;
    const length = column ? free.h : free.w;
    const thickness = end === order.length ? depth : (rowSum * scale) / length;
    const row = { from: placed, to: end, column, across: column ? free.x : free.y, thickness };
    layRow(rects, values, order, scale, row, column ? free.y : free.x, length);
    if (column) {
      free.x += thickness;
      free.w -= thickness;
    } else {
      free.y += thickness;
      free.h -= thickness;
    }
    placed = end;
    remaining = Math.max(remaining - rowSum, Number.MIN_VALUE);
  }
  return rects;
}
