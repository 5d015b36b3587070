// The page in Chromium on a million real files: from the last key to painted rows, scrolling the
// results, and drawing the treemap. The page talks to duvoro-headless through the loopback bridge of
// the browser tests, a slower road than the program's own.

import type { Page } from "playwright-core";
import type { ResultRow } from "../ui/src/backend/types";
import { ProgramWindow } from "../tests/support/browser";
import { Headless } from "../tests/support/headless";
import { Machine } from "../tests/support/machine";
import { heading, millionFiles, percentile, report, reportAtMost, timeMs } from "./measure";

/** Each is typed but for its last letter, which is then timed. */
const QUERIES = [
  "report",
  "invoice",
  "budget",
  "photo",
  "ataskaita",
  "summer",
  "draft",
  "meeting",
  "family",
  "music",
  "lesson",
  "contract",
  "holiday",
  "schedule",
  "sketch",
  "texture",
  "Vilnius",
  "receipt",
  "salary",
  "wedding",
  "manual",
  "archive",
  "sąskaita",
  "payment",
];
const TREEMAP_REDRAWS = 12;

/** Times its callbacks and keeps the time of the last keydown, before the page's scripts run. */
function instrument(): void {
  const frame = window.requestAnimationFrame.bind(window);
  const record = window as any;
  record.callbackMs = [];
  window.requestAnimationFrame = (callback) =>
    frame((time) => {
      const start = performance.now();
      callback(time);
      record.callbackMs.push(performance.now() - start);
    });
  document.addEventListener("keydown", () => (record.lastKey = performance.now()), true);
}

/**
 * Milliseconds from the last keydown until `first` atop `total` results has been painted: a task
 * queued when the page has changed them runs once that frame is drawn.
 */
function paintedAfterKey(page: Page, first: string, total: string): Promise<number> {
  return page.evaluate(
    ([first, total]) =>
      new Promise<number>((done) => {
        const shown = () => {
          const row = document.querySelector('.grid-row[data-idx="0"]:not([aria-busy])');
          const count = document.querySelector("#sb-count")?.textContent ?? "";
          return row?.querySelector(".cell.name")?.textContent === first && count.startsWith(total);
        };
        const observer = new MutationObserver(() => {
          if (!shown()) return;
          observer.disconnect();
          setTimeout(() => done(performance.now() - (window as any).lastKey));
        });
        observer.observe(document.body, {
          subtree: true,
          childList: true,
          characterData: true,
          attributes: true,
        });
      }),
    [first, total],
  );
}

async function measureTyping(app: ProgramWindow, host: Headless): Promise<void> {
  const { page } = app;
  const latencies: number[] = [];
  const backEnd: number[] = [];
  // Asked first: a search of the page would cancel one of the host's own.
  const expected: { query: string; first: string; total: number }[] = [];
  for (const query of QUERIES) {
    let first = "";
    let total = 0;
    backEnd.push(
      await timeMs(async () => {
        const reply = await host.search(query);
        if (reply.error) throw new Error(reply.error);
        total = reply.total;
        const rows = await host.call<ResultRow[]>("get_rows", {
          gen: reply.gen,
          offset: 0,
          count: 200,
        });
        first = rows[0]!.name;
      }),
    );
    expected.push({ query, first, total });
  }
  for (const { query, first, total } of expected) {
    const count = await page.evaluate(
      (total) => new Intl.NumberFormat("lt-LT").format(total),
      total,
    );
    await page.fill("#q", query.slice(0, -1));
    await page.waitForTimeout(150);
    // The shorter query may show the same rows, so what shows them is wiped first.
    await page.evaluate(() => {
      document.querySelector("#sb-count")!.textContent = "";
      const name = document.querySelector('.grid-row[data-idx="0"] .cell.name span');
      if (name) name.textContent = "";
    });
    await page.keyboard.press(query.at(-1)!);
    latencies.push(await paintedAfterKey(page, first, count));
  }
  heading(`From the last key to painted rows, ${QUERIES.length} queries on a million files`);
  reportAtMost("median (the 30 ms wait included)", percentile(latencies, 0.5), 80, "ms");
  reportAtMost("90th percentile", percentile(latencies, 0.9), 80, "ms");
  report("slowest", Math.max(...latencies), "ms");
  const roundTrips = await page.evaluate(async () => {
    const times: number[] = [];
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      await (window as any).__DUVORO_HOST__.invoke("get_version", {});
      times.push(performance.now() - start);
    }
    return times;
  });
  report(
    "peer: one call of the page through this bridge (median)",
    percentile(roundTrips, 0.5),
    "ms",
  );
  report(
    "peer: the same search and first page, asked of the host alone (median)",
    percentile(backEnd, 0.5),
    "ms",
  );
}

interface TraceEvent {
  name: string;
  ph: string;
  tid: number;
  dur?: number;
  args?: { name?: string };
}

/** The durations of the tasks of the page's main thread while `work` runs. */
async function tasksDuring(app: ProgramWindow, work: () => Promise<void>): Promise<number[]> {
  await app.browser.startTracing(app.page, { categories: ["toplevel"] });
  await work();
  const trace = JSON.parse((await app.browser.stopTracing()).toString()) as {
    traceEvents: TraceEvent[];
  };
  const main = trace.traceEvents.find(
    (event) => event.name === "thread_name" && event.args?.name === "CrRendererMain",
  )?.tid;
  return trace.traceEvents
    .filter(
      (event) =>
        event.tid === main && event.ph === "X" && event.name === "ThreadControllerImpl::RunTask",
    )
    .map((event) => (event.dur ?? 0) / 1000);
}

function reportTasks(what: string, tasks: number[]): void {
  heading(`${what}: ${tasks.length} tasks of the page's main thread`);
  reportAtMost("the longest task", Math.max(...tasks), 16, "ms");
  report("tasks over 16 ms", tasks.filter((ms) => ms > 16).length, "");
  report("peer: the 99th percentile of the tasks", percentile(tasks, 0.99), "ms");
}

async function measureScrolling(app: ProgramWindow): Promise<void> {
  const { page } = app;
  await page.fill("#q", "");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() =>
    /^1\s\d{3}\s\d{3} /.test(document.querySelector("#sb-count")?.textContent ?? ""),
  );
  const box = (await page.locator(".grid-scroller").boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const wheel = await tasksDuring(app, async () => {
    for (let step = 0; step < 200; step++) {
      await page.mouse.wheel(0, step % 50 < 40 ? 240 : -480);
      await page.waitForTimeout(8);
    }
  });
  reportTasks("Scrolling a million rows by the wheel", wheel);
  const thumb = await tasksDuring(app, async () => {
    for (let jump = 0; jump < 60; jump++) {
      const share = (jump * 0.37) % 1;
      await page.$eval(
        ".grid-scroller",
        (scroller, share) => {
          scroller.scrollTop = share * scroller.scrollHeight;
        },
        share,
      );
      await page.waitForTimeout(16);
    }
  });
  reportTasks("Dragging the thumb through a million rows", thumb);
}

/**
 * The longest frame callback while the map is drawn again a few times, in a window of about this
 * size; and the size of the map.
 */
async function treemapDrawMs(
  app: ProgramWindow,
  [width, height]: [number, number],
): Promise<{ times: number[]; canvas: string }> {
  const { page } = app;
  const times: number[] = [];
  for (let i = 0; i < TREEMAP_REDRAWS; i++) {
    await page.evaluate(() => ((window as any).callbackMs = []));
    await page.setViewportSize({ width: width + (i % 2) * 2, height });
    await page.waitForTimeout(300);
    times.push(await page.evaluate(() => Math.max(...(window as any).callbackMs)));
  }
  const canvas = await page.$eval("#du-canvas", (map) => `${map.clientWidth}x${map.clientHeight}`);
  return { times, canvas };
}

async function measureTreemap(app: ProgramWindow, host: Headless): Promise<void> {
  const { page } = app;
  await page.keyboard.press("Control+2");
  await page.locator("#du-tree .tnode", { hasText: "Users" }).waitFor();
  const { id } = await host.call("dir_children", { path: "D:\\" });
  const nodes = (
    await host.call<unknown[]>("treemap", { id, maxNodes: 4000, minFraction: 0.00002 })
  ).length;
  const atWindow = await treemapDrawMs(app, [1280, 800]);
  const wide = await treemapDrawMs(app, [2210, 965]);
  heading(`The treemap of ${nodes} nodes, laid out, shaded and labelled`);
  reportAtMost(
    `in a window of 1280x800 (a map of ${atWindow.canvas}), median`,
    percentile(atWindow.times, 0.5),
    50,
    "ms",
  );
  reportAtMost(`on a map of ${wide.canvas} itself, median`, percentile(wide.times, 0.5), 50, "ms");
  report(
    "peer: the host's answer of those nodes",
    await timeMs(() => host.call("treemap", { id, maxNodes: 4000, minFraction: 0.00002 })),
    "ms",
  );
}

const machine = new Machine();
try {
  machine.addDrive("D", { target: millionFiles() });
  machine.writeSettings({ drives: { D: true } });
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  const app = await ProgramWindow.open(host, { width: 1280, height: 800, instrument });
  await measureTyping(app, host);
  await measureScrolling(app);
  await measureTreemap(app, host);
  await app.close();
  await host.close();
} finally {
  await machine.dispose();
}
