// The search view against answers that go wrong, come late or are very long.

import type { Page } from "playwright-core";
import { expect } from "vitest";
import type { DuvoroReply, ResultRow } from "../../ui/src/backend/types";
import { ProgramWindow } from "../support/browser";
import { test } from "../support/test";
import { closeAll, hostOfDrive } from "./drive";
import { expectNames, expectText, expectToast, shownNames } from "./reading";

const FILES = {
  "D:\\Darbai\\senas planas.txt": "a",
  "D:\\Darbai\\naujas planas.txt": "b",
  "D:\\Darbai\\naujas biudžetas.xlsx": "c",
};

/** Lets the page handle what it has received, up to its next painted frame. */
function settle(page: Page): Promise<void> {
  return page.evaluate(
    () =>
      new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
  );
}

function deferred(): { promise: Promise<void>; release: () => void } {
  let release = () => {};
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

test("a query error shows in the error line and keeps the results", async ({ machine }) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;

  await page.fill("#q", "planas");
  await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
  await page.click("#t-regex");
  expect(await page.getAttribute("#t-regex", "aria-pressed")).toBe("true");
  await page.fill("#q", "planas(");
  await expectText(page, "#q-error", /^invalid regex: /);
  expect(await page.getAttribute("#q", "aria-invalid")).toBe("true");
  expect(await shownNames(page)).toEqual(["naujas planas.txt", "senas planas.txt"]);
  expect(await page.innerText("#sb-count")).toMatch(/^2 objects · /);

  await page.fill("#q", "^naujas");
  await expectNames(page, ["naujas biudžetas.xlsx", "naujas planas.txt"]);
  expect(await page.textContent("#q-error")).toBe("");
  expect(await page.getAttribute("#q", "aria-invalid")).toBeNull();
  await closeAll(app, host);
});

test("a late reply never replaces a newer one, nor does its error", async ({ machine }) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  const late = deferred();
  const lateGens: number[] = [];
  app.intercept("duvoro", ({ query }, pass) => {
    if (query === "senas") {
      return pass().then(async (reply) => {
        await late.promise;
        lateGens.push((reply as DuvoroReply).gen);
        return reply;
      });
    }
    if (query === "klaida")
      return late.promise.then(() => ({ gen: 0, total: 0, elapsedMs: 0, error: "late error" }));
    return undefined;
  });

  await page.fill("#q", "senas");
  await expect.poll(() => app.callsOf("duvoro").some((a) => a.query === "senas")).toBe(true);
  await page.fill("#q", "klaida");
  await expect.poll(() => app.callsOf("duvoro").some((a) => a.query === "klaida")).toBe(true);
  await page.fill("#q", "naujas");
  await expectNames(page, ["naujas biudžetas.xlsx", "naujas planas.txt"]);

  // A change of the index while "senas" stood in the box may have searched it once more.
  late.release();
  const lateCalls = () => app.callsOf("duvoro").filter((a) => a.query === "senas").length;
  await expect.poll(() => lateGens.length).toBe(lateCalls());
  await settle(page);
  await settle(page);
  expect(await shownNames(page)).toEqual(["naujas biudžetas.xlsx", "naujas planas.txt"]);
  expect(await page.innerText("#sb-count")).toMatch(/^2 objects · /);
  expect(await page.textContent("#q-error")).toBe("");
  expect(app.callsOf("get_rows").filter(({ gen }) => lateGens.includes(gen))).toEqual([]);
  await closeAll(app, host);
});

test("ten million rows scroll to the last, and copying all takes the first 100,000", async ({
  machine,
}) => {
  const TOTAL = 10_000_000;
  const GEN = 1_000_000_000;
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host);
  const { page } = app;
  const row = (index: number): ResultRow => ({
    id: index,
    name: `eilutė ${index}`,
    path: "D:\\Didelis",
    ext: "txt",
    size: index,
    isDir: false,
    modified: 0,
    created: 0,
  });
  const copied: number[][] = [];
  app.intercept("duvoro", ({ query }) =>
    query === "visos" ? Promise.resolve({ gen: GEN, total: TOTAL, elapsedMs: 1 }) : undefined,
  );
  app.intercept("get_rows", ({ gen, offset, count }) => {
    if (gen !== GEN) return undefined;
    const end = Math.min(TOTAL, offset + Math.min(count, 5000));
    return Promise.resolve(
      Array.from({ length: Math.max(0, end - offset) }, (_, i) => row(offset + i)),
    );
  });
  app.intercept("copy_paths", ({ ids }) => {
    copied.push(ids);
    return Promise.resolve(null);
  });

  await page.fill("#q", "visos");
  await expect.poll(() => shownNames(page).then((names) => names[0])).toBe("eilutė 0");
  await expectText(page, "#sb-count", /^10 000 000 objektų · /);
  // A new result shows the rows in view first, and then those below them too.
  await expect.poll(() => rowsAroundView(page)).toEqual({ above: 0, below: 21, gaps: 0 });

  // Dragging the scroll bar to its end shows the last row at the bottom.
  await page.$eval(".grid-scroller", (scroller) => (scroller.scrollTop = scroller.scrollHeight));
  await expect.poll(() => shownNames(page).then((names) => names.at(-1))).toBe("eilutė 9999999");
  const bottoms = await page.$eval(".grid-scroller", (scroller) => {
    const last = scroller.querySelector<HTMLElement>(`.grid-row[data-idx="${9_999_999}"]`)!;
    return [last.getBoundingClientRect().bottom, scroller.getBoundingClientRect().bottom];
  });
  expect(Math.abs(bottoms[0]! - bottoms[1]!)).toBeLessThanOrEqual(1);

  // A jump shows the rows in view, and then those beyond both edges too, without a gap: also when
  // every row is at hand already, so that no page on its way draws them.
  for (const share of [0.5, 0.3, 0.5]) {
    await page.$eval(
      ".grid-scroller",
      (scroller, share) => {
        scroller.scrollTop = share * scroller.scrollHeight;
      },
      share,
    );
    await expect.poll(() => rowsAroundView(page)).toEqual({ above: 20, below: 21, gaps: 0 });
  }

  // So do the keys; then Ctrl+A and Ctrl+C.
  await page.click(".grid-row:not([hidden])");
  await page.keyboard.press("Home");
  await expect.poll(() => shownNames(page).then((names) => names[0])).toBe("eilutė 0");
  await page.keyboard.press("End");
  await expect.poll(() => shownNames(page).then((names) => names.at(-1))).toBe("eilutė 9999999");
  await page.keyboard.press("Control+A");
  await expectText(page, "#sb-detail", "Pažymėta: 10 000 000");
  await page.keyboard.press("Control+C");
  await expectToast(page, "Nukopijuota kelių: 100 000 (pirmi 100 000 iš 10 000 000)");
  expect(copied).toHaveLength(1);
  expect(copied[0]).toEqual(Array.from({ length: 100_000 }, (_, i) => i));
  await closeAll(app, host);
});

/** How many rows with their data are drawn above and below those in view, and the gaps between. */
function rowsAroundView(page: Page): Promise<{ above: number; below: number; gaps: number }> {
  return page.$eval(".grid-scroller", (scroller) => {
    const top = scroller.querySelector(".grid-head")!.getBoundingClientRect().bottom;
    const bottom =
      scroller.getBoundingClientRect().top + scroller.clientTop + scroller.clientHeight;
    const rows = [
      ...scroller.querySelectorAll<HTMLElement>(".grid-row:not([hidden], [aria-busy])"),
    ];
    const drawn = rows.map((row) => Number(row.dataset.idx)).sort((a, b) => a - b);
    const inView = rows
      .filter((row) => {
        const box = row.getBoundingClientRect();
        return box.bottom > top && box.top < bottom;
      })
      .map((row) => Number(row.dataset.idx));
    return {
      above: Math.min(...inView) - drawn[0]!,
      below: drawn.at(-1)! - Math.max(...inView),
      gaps: drawn.at(-1)! - drawn[0]! + 1 - drawn.length,
    };
  });
}

/** Rows of a result that the page is given in the host's place, with these names. */
function rowsNamed(names: string[]): ResultRow[] {
  return names.map((name, index) => ({
    id: index + 1,
    name,
    path: `D:\\${"Aplankas\\".repeat(index % 9)}`,
    ext: name.split(".").at(-1)!,
    size: 1000 ** (index % 4) * 7,
    isDir: false,
    modified: 1_767_225_600_000 + index * 60_000,
    created: 0,
  }));
}

test("rows on their way show placeholders once late, and long texts end in an ellipsis", async ({
  machine,
}) => {
  const GEN = 1_000_000_000;
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  // Texts about as wide as their cells, in letters wide and narrow, so that measuring them
  // without laying them out is tried where it is hardest.
  const names = [
    ...[30, 31, 32, 33, 34, 35].map((n) => `${"W".repeat(n - 4)}.txt`),
    ...[80, 85, 90, 95, 100].map((n) => `${"il".repeat(n / 2 - 2)}.txt`),
    ...[34, 36, 38, 40].map((n) => `${"Ąžuolų šaknys".repeat(4).slice(0, n - 4)}.pdf`),
    `${"1".repeat(40)}.txt`,
    `${"😀".repeat(20)}.txt`,
    `${"مرحبا ".repeat(8)}.txt`,
    "short.txt",
  ];
  const rows = rowsNamed(names);
  const late = deferred();
  app.intercept("duvoro", ({ query }) =>
    query === "lėtai" ? Promise.resolve({ gen: GEN, total: rows.length, elapsedMs: 1 }) : undefined,
  );
  app.intercept("get_rows", ({ gen }) => (gen === GEN ? late.promise.then(() => rows) : undefined));

  await page.fill("#q", "planas");
  await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
  await page.fill("#q", "lėtai");
  await expect
    .poll(() => page.locator(".grid-row[aria-busy]:not([hidden])").count())
    .toBe(rows.length);
  expect(await shownNames(page)).toEqual([]);
  late.release();
  await expectNames(page, names);

  // A text that does not fit its cell is clipped with an ellipsis; one that fits is not clipped,
  // and stays inside the cell's insets.
  const faults = await page.$$eval(".grid-row:not([hidden]) .cell", (cells) =>
    cells.flatMap((cell) => {
      const style = getComputedStyle(cell);
      const range = document.createRange();
      range.selectNodeContents(cell);
      const text = range.getBoundingClientRect();
      const box = cell.getBoundingClientRect();
      const room = box.right - parseFloat(style.paddingRight);
      const clipped = style.overflowX === "clip" && style.textOverflow === "ellipsis";
      if (text.width > 0 && text.right > room + 0.5 && !clipped) {
        return [`${cell.textContent} spills ${(text.right - room).toFixed(1)} px`];
      }
      return [];
    }),
  );
  expect(faults).toEqual([]);
  const clippedNames = await page.$$eval(".grid-row:not([hidden]) .cell.name", (cells) =>
    cells.filter((cell) => getComputedStyle(cell).overflowX === "clip").map((c) => c.textContent),
  );
  expect(clippedNames).toContain(names.at(-2));
  expect(clippedNames).not.toContain("short.txt");
  await closeAll(app, host);
});

test("the tooltip under a still pointer follows the rows that change beneath it", async ({
  machine,
}) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  /** The cell under the pointer, its text and its tooltip; and every other tooltip of the grid. */
  const underPointer = (x: number, y: number) =>
    page.evaluate(
      ([x, y]) => {
        const cell = document.elementFromPoint(x, y)!.closest(".cell")!;
        const others = [...document.querySelectorAll(".grid [title]")].filter((e) => e !== cell);
        return {
          text: cell.textContent,
          title: cell.getAttribute("title"),
          others: others.map((other) => other.getAttribute("title")),
        };
      },
      [x, y],
    );

  await page.fill("#q", "planas");
  await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
  const name = (await page.locator(".grid-row[data-idx='1'] .cell.name").boundingBox())!;
  const [x, y] = [name.x + 60, name.y + name.height / 2];
  await page.mouse.move(x, y);
  expect(await underPointer(x, y)).toEqual({
    text: "senas planas.txt",
    title: "senas planas.txt",
    others: [],
  });

  // New rows under the pointer bring their own tooltip.
  await page.fill("#q", "naujas");
  await expectNames(page, ["naujas biudžetas.xlsx", "naujas planas.txt"]);
  expect(await underPointer(x, y)).toEqual({
    text: "naujas planas.txt",
    title: "naujas planas.txt",
    others: [],
  });

  // A row that is gone takes its tooltip along; the path cell shows the folder.
  await page.fill("#q", "senas");
  await expectNames(page, ["senas planas.txt"]);
  expect(await page.locator(".grid [title]:visible").count()).toBe(0);
  const path = (await page.locator(".grid-row[data-idx='0'] .cell.muted").first().boundingBox())!;
  await page.mouse.move(path.x + 20, path.y + path.height / 2);
  expect(await underPointer(path.x + 20, path.y + path.height / 2)).toEqual({
    text: "D:\\Darbai",
    title: "D:\\Darbai",
    others: [],
  });
  await closeAll(app, host);
});
