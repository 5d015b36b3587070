import { expect, test } from "vitest";
import { RowCursor } from "./row-cursor";

// A step is "click", "move", "touch" or "clampTo", a row, and the keys held.
test.each([
  ["click 3 shift", [3], 3],
  ["click 3, click 5 shift, click 2 shift", [2, 3], 2],
  ["click 1, click 4 ctrl, click 5 ctrl shift", [1, 4, 5], 5],
  ["click 1, click 3 shift, touch 2", [1, 2, 3], 2],
  ["click 1, click 3 shift, touch 7", [7], 7],
  ["move 1, move 4 ctrl", [1], 4],
  ["move 1, move 4 ctrl, move 3 shift", [1, 2, 3], 3],
  ["move 2 ctrl, move 3 shift", [2, 3], 3],
  ["click 2, click 2 ctrl", [2], 2],
  ["click 999, click 8 shift, move 500 ctrl, clampTo 10", [8, 9], 9],
  ["click 999, clampTo 10, move 8 shift", [8, 9], 8],
  ["click 3, clampTo 0", [], -1],
])("%s acts on %j with row %d active", (steps, indices, active) => {
  const cursor = new RowCursor();
  for (const [verb, row, ...keys] of steps.split(", ").map((step) => step.split(" "))) {
    const method = (verb === "move" ? "moveTo" : verb) as "click" | "moveTo" | "touch" | "clampTo";
    cursor[method](Number(row), { shift: keys.includes("shift"), ctrl: keys.includes("ctrl") });
  }
  expect([cursor.indices(99), cursor.count(), cursor.active]).toEqual([
    indices,
    indices.length,
    active,
  ]);
});
