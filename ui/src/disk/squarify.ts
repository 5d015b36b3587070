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

  let freeX = x;
  let freeY = y;
  let freeW = w;
  let freeH = h;
  let remaining = sumOf(values, order, 0, order.length);
  for (let placed = 0; placed < order.length && freeW > 0 && freeH > 0;) {
    const scale = (freeW * freeH) / remaining;
    const end = rowEnd(values, order, placed, scale, Math.min(freeW, freeH));
    const rowSum = sumOf(values, order, placed, end);
    const isLast = end === order.length;
    // A row lies along the shorter side: a column at the left, or a strip at the top. Its last
    // item takes what is left, so that rounding leaves no gap.
    if (freeW >= freeH) {
      const thickness = isLast ? freeW : (rowSum * scale) / freeH;
      let offset = freeY;
      for (let at = placed; at < end; at++) {
        const rect = rects[order[at]!]!;
        rect.x = freeX;
        rect.w = thickness;
        rect.y = offset;
        rect.h =
          at === end - 1 ? freeY + freeH - offset : (values[order[at]!]! * scale) / thickness;
        offset += rect.h;
      }
      freeX += thickness;
      freeW -= thickness;
    } else {
      const thickness = isLast ? freeH : (rowSum * scale) / freeW;
      let offset = freeX;
      for (let at = placed; at < end; at++) {
        const rect = rects[order[at]!]!;
        rect.y = freeY;
        rect.h = thickness;
        rect.x = offset;
        rect.w =
          at === end - 1 ? freeX + freeW - offset : (values[order[at]!]! * scale) / thickness;
        offset += rect.w;
      }
      freeY += thickness;
      freeH -= thickness;
    }
    placed = end;
    remaining = Math.max(remaining - rowSum, Number.MIN_VALUE);
  }
  return rects;
}
