// Selected row indices as ranges, so that selecting ten million rows costs one range.

/** Both ends are included. */
export type Range = [first: number, last: number];

export class RangeSelection {
  /** Rises with every operation that may have changed the selection. */
  version = 0;
  /** Sorted; no two overlap or touch. */
  private ranges: Range[] = [];

  clear(): void {
    if (!this.isEmpty()) this.set([]);
  }

  only(index: number): void {
    this.set([[index, index]]);
  }

  range(a: number, b: number, additive: boolean): void {
    const range: Range = [Math.min(a, b), Math.max(a, b)];
    if (additive) this.add(range);
    else this.set([range]);
  }

  all(count: number): void {
    this.set(count > 0 ? [[0, count - 1]] : []);
  }

  toggle(index: number): void {
    if (this.has(index)) this.remove(index);
    else this.add([index, index]);
  }

  has(index: number): boolean {
    let low = 0;
    let high = this.ranges.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      const [first, last] = this.ranges[middle]!;
      if (index < first) high = middle;
      else if (index > last) low = middle + 1;
      else return true;
    }
    return false;
  }

  count(): number {
    return this.ranges.reduce((sum, [first, last]) => sum + last - first + 1, 0);
  }

  isEmpty(): boolean {
    return this.ranges.length === 0;
  }

  /** Drops every index at or above `count`. */
  clampTo(count: number): void {
    const highest = this.ranges.at(-1)?.[1];
    if (highest === undefined || highest < count) return;
    this.set(
      this.ranges
        .filter(([first]) => first < count)
        .map(([first, last]) => [first, Math.min(last, count - 1)]),
    );
  }

  indices(limit: number): number[] {
    const indices: number[] = [];
    for (const [first, last] of this.ranges) {
      for (let index = first; index <= last && indices.length < limit; index++) indices.push(index);
    }
    return indices;
  }

  snapshot(): Range[] {
    return structuredClone(this.ranges);
  }

  private set(ranges: Range[]): void {
    this.ranges = ranges;
    this.version++;
  }

  private add([first, last]: Range): void {
    const before = this.ranges.filter((range) => range[1] < first - 1);
    const after = this.ranges.filter((range) => range[0] > last + 1);
    const touched = this.ranges.slice(before.length, this.ranges.length - after.length);
    const merged: Range = [
      Math.min(first, touched[0]?.[0] ?? first),
      Math.max(last, touched.at(-1)?.[1] ?? last),
    ];
    this.set([...before, merged, ...after]);
  }

  private remove(index: number): void {
    const pieces = this.ranges.flatMap(([first, last]): Range[] => [
      [first, Math.min(last, index - 1)],
      [Math.max(first, index + 1), last],
    ]);
    this.set(pieces.filter(([first, last]) => first <= last));
  }
}
