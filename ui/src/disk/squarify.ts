// The squarified treemap of Bruls, Huizing and van Wijk: values become rectangles of
// proportional area, laid in rows that keep them as near to square as a greedy choice can.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

interface Item {
  value: number;
  index: number;
}

/** The items from `start` on that form the next row: as many as do not worsen its aspect ratio. */
function nextRow(items: Item[], start: number, scale: number, side: number): Item[] {
  const largest = items[start]!.value * scale;
  let area = 0;
  let worst = Infinity;
  let end = start;
  for (; end < items.length; end++) {
    const smallest = items[end]!.value * scale;
    area += smallest;
    const ratio = Math.max((side ** 2 * largest) / area ** 2, area ** 2 / (side ** 2 * smallest));
    if (ratio > worst) break;
    worst = ratio;
  }
  return items.slice(start, end);
}

const sumOf = (items: Item[]) => items.reduce((sum, item) => sum + item.value, 0);

/** One rectangle per value, in the values' order; empty for a value that is not above 0. */
export function squarify(values: number[], x: number, y: number, w: number, h: number): Rect[] {
  const rects = values.map(() => ({ x, y, w: 0, h: 0 }));
  if (w <= 0 || h <= 0) return rects;
  const items = values
    .map((value, index) => ({ value, index }))
    .filter(({ value }) => Number.isFinite(value) && value > 0)
    .sort((a, b) => b.value - a.value);

  const free = { x, y, w, h };
  let remaining = sumOf(items);
  for (let placed = 0; placed < items.length && free.w > 0 && free.h > 0;) {
    const scale = (free.w * free.h) / remaining;
    const row = nextRow(items, placed, scale, Math.min(free.w, free.h));
    placed += row.length;
    // A row lies along the shorter side: a column at the left, or a strip at the top.
    const [along, length, across, depth] =
      free.w >= free.h ? (["y", "h", "x", "w"] as const) : (["x", "w", "y", "h"] as const);
    const rowSum = sumOf(row);
    const thickness = placed === items.length ? free[depth] : (rowSum * scale) / free[length];
    let offset = free[along];
    for (const item of row) {
      const rect = rects[item.index]!;
      rect[across] = free[across];
      rect[depth] = thickness;
      rect[along] = offset;
      // The last item takes what is left, so that rounding leaves no gap.
      rect[length] =
        item === row.at(-1)
          ? free[along] + free[length] - offset
          : (item.value * scale) / thickness;
      offset += rect[length];
    }
    free[across] += thickness;
    free[depth] -= thickness;
    remaining = Math.max(remaining - rowSum, Number.MIN_VALUE);
  }
  return rects;
}
