import { expect, test } from "vitest";
import { RangeSelection } from "./range-selection";

test("every short sequence of operations selects what a plain set would", () => {
  const rows = [0, 1, 2, 3, 4];
  type Operation = (selection: RangeSelection, expected: number[]) => number[];
  const operations = rows.flatMap((a): Operation[] => [
    (selection, set) => (selection.toggle(a), rows.filter((i) => set.includes(i) !== (i === a))),
    (selection, set) => (selection.clampTo(a), set.filter((i) => i < a)),
    (selection, set) => (
      selection.range(a, 2, true),
      rows.filter((i) => set.includes(i) || (i - a) * (i - 2) <= 0)
    ),
  ]);
  for (const sequence of operations.flatMap((a) =>
    operations.flatMap((b) => operations.map((c) => [a, b, c])),
  )) {
    const selection = new RangeSelection();
    const expected = sequence.reduce((set: number[], operation) => operation(selection, set), []);
    const runs = expected.filter((i) => !expected.includes(i - 1)).length;
    expect([
      selection.indices(9),
      rows.filter((i) => selection.has(i)),
      selection.count(),
      selection.snapshot().length,
    ]).toEqual([expected, expected, expected.length, runs]);
  }
});

test("ten million rows are one range, and the version rises only with a change", () => {
  const selection = new RangeSelection();
  selection.clear();
  expect(selection.version).toBe(0);
  selection.all(10_000_000);
  selection.clampTo(10_000_000);
  expect([selection.snapshot(), selection.indices(2), selection.version]).toEqual([
    [[0, 9_999_999]],
    [0, 1],
    1,
  ]);
});
