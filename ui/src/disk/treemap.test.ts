import { expect, test } from "vitest";
import { cushionLayout, hitTest } from "./cushion-layout";
import { shadeCell } from "./cushion-shading";
import { squarify } from "./squarify";
import { fitText } from "./treemap-labels";

const folder = (parent: number, size: number) => ({ parent, size, isDir: true });
const file = (parent: number, size: number) => ({ parent, size, isDir: false });

test("values that are not above 0 get no room, and equal ones get squares", () => {
  const empty = { x: 5, y: 7, w: 0, h: 0 };
  expect(squarify([0, -1, NaN, 3], 5, 7, 10, 20)).toEqual([
    empty,
    empty,
    empty,
    { x: 5, y: 7, w: 10, h: 20 },
  ]);
  expect(squarify([1, 1, 1, 1], 0, 0, 10, 10).map(({ w, h }) => [w, h])).toEqual(
    Array(4).fill([5, 5]),
  );
});

test("rectangles tile the area in proportion to their values and stay near to square", () => {
  const values = Array.from({ length: 300 }, (_, i) => 1 + ((i * 7919) % 97));
  const sum = values.reduce((a, b) => a + b);
  const rects = squarify(values, 10, 20, 640, 480);
  rects.forEach(({ w, h }, i) => {
    expect(w * h).toBeCloseTo((values[i]! / sum) * 640 * 480, 4);
    expect(Math.max(w / h, h / w)).toBeLessThan(4);
  });
  for (let x = 10.37; x < 650; x += 13) {
    for (let y = 20.41; y < 500; y += 13) {
      expect(rects.filter((rect) => hitTest([rect], x, y) === 0)).toHaveLength(1);
    }
  }
});

test("what a folder's children leave uncovered is a rest cell that stands for the folder", () => {
  expect(cushionLayout([folder(-1, 10_000), file(0, 9999)], 102, 102).cells).toHaveLength(1);
  const { cells, rects } = cushionLayout([folder(-1, 100), file(0, 90)], 102, 102);
  expect(cells[1]).toMatchObject({ node: -1, parent: 0, x: 91, y: 1, w: 10, h: 100 });
  expect([hitTest(rects, 50, 50), hitTest(rects, 95, 50), hitTest(rects, 102, 50)]).toEqual([
    1, 0, -1,
  ]);
});

test("a node whose parent is none of the other nodes is a root, laid out beside the others", () => {
  const nodes = [folder(-1, 2), file(1, 1), file(99, 1), file(0.5, 1), file(0, 2)];
  const { rects, cells } = cushionLayout(nodes, 100, 50);
  expect(rects.map(({ w, h }) => Math.round(w * h))).toEqual([2000, 1000, 1000, 1000, 1824]);
  expect(hitTest(rects, rects[0]!.x + 5, rects[0]!.y + 5)).toBe(4);
  expect(cells.map(({ node, parent }) => [node, parent])).toEqual([
    [4, 0],
    [1, 1],
    [2, 99],
    [3, 0.5],
  ]);
});

test.each([
  [50, 43, { x: 2, y: 2, w: 48, h: 41 }],
  [51, 42, { x: 2, y: 2, w: 49, h: 40 }],
  [51, 43, { x: 2, y: 18, w: 49, h: 25 }],
  [6, 60, { x: 1, y: 1, w: 6, h: 60 }],
])("a folder of %d x %d leaves this after padding and header", (w, h, inside) => {
  expect(cushionLayout([folder(-1, 1), folder(0, 1), file(1, 1)], w + 2, h + 2).rects[2]).toEqual(
    inside,
  );
});

test("a cushion is lit from the upper left, at any pixel ratio", () => {
  const bitmap = { pixels: new Uint32Array(202 * 202), width: 202, height: 202, ratio: 2 };
  shadeCell(bitmap, cushionLayout([file(-1, 1)], 101, 101).cells[0]!, [100, 255, 0], 1);
  const pixel = (at: number) => [...new Uint8Array(bitmap.pixels.buffer, at * 203 * 4, 4)];
  expect(pixel(101)).toEqual([103, 255, 0, 255]);
  expect([pixel(0)[0], pixel(201)[0]]).toEqual([68, 51]);
});

test.each([1, 1.25, 2])(
  "every pixel of nested cushions is lit as its surface says, at ratio %d",
  (ratio) => {
    const nodes = [folder(-1, 10), folder(0, 6), file(1, 4), file(1, 2), file(0, 3)];
    const { cells } = cushionLayout(nodes, 90, 70);
    const [width, height] = [Math.round(90 * ratio), Math.round(70 * ratio)];
    const pixels = new Uint32Array(width * height);
    for (const cell of cells)
      shadeCell({ pixels, width, height, ratio }, cell, [200, 120, 40], 0.9);
    const light = [-1, -1, 10].map((part) => part / Math.sqrt(102));
    let worst = 0;
    for (const { x, y, w, h, s0, s1, s2, s3 } of cells) {
      const [left, right] = [Math.round(x * ratio), Math.round((x + w) * ratio)];
      for (let row = Math.round(y * ratio); row < Math.round((y + h) * ratio); row++) {
        for (let column = left; column < right; column++) {
          const [cx, cy] = [(column + 0.5) / ratio, (row + 0.5) / ratio];
          const normal = [-(2 * s1 * cx + s0), -(2 * s3 * cy + s2), 1];
          const lit =
            normal.reduce((sum, part, i) => sum + part * light[i]!, 0) / Math.hypot(...normal);
          const red = 200 * 0.9 * (0.38 + 0.66 * Math.max(lit, 0));
          worst = Math.max(worst, Math.abs((pixels[row * width + column]! & 0xff) - red));
        }
      }
    }
    expect(cells).toHaveLength(4); // with the rest of the top folder
    expect(worst).toBeLessThan(1);
  },
);

test.each([
  ["report", 60, "report"],
  ["report", 59, "repo…"],
  ["report", 19, ""],
  ["r", 11, ""],
  ["a😀bc", 30, "a…"],
])("%s in %d pixels is %j", (text, width, fitted) => {
  const measure = (whole: string, cut?: number) =>
    (cut === undefined ? whole.length : cut + 1) * 10;
  expect(fitText(text, width, measure)).toBe(fitted);
});
