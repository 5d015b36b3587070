// The page in Chromium on a million real files: from the last key to painted rows, scrolling the
// results, and drawing the treemap. The page talks to duvoro-headless through the loopback bridge of
// the browser tests, a slower road than the program's own.
//
// With DUVORO_PEER_PAGE=REVISION the page of that revision runs beside this one, in a browser of its
// own on the same host, and the two take turns query by query and scroll by scroll: this machine's
// speed drifts too much for two runs to be compared. Beside each figure stands where the time went,
// from Chromium's trace.
//
// Beside them all, the typing is measured on this page once more with every search and page of
// rows answered at once, from what it was answered before: the floor that the typing delay, the
// page's drawing and the engine's frames set, which no work on the host or its road can go below.

import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import { join } from "node:path";
import type { ResultRow } from "../ui/src/backend/types";
import { devVariable } from "../tests/support/build";
import { ProgramWindow } from "../tests/support/browser";
import { Headless } from "../tests/support/headless";
import { Machine } from "../tests/support/machine";
import { heading, millionFiles, percentile, report, reportAtMost, timeMs } from "./measure";
import { KINDS, Trace, where, type Kind } from "./page_trace";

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
/** How long the page is left alone before the last key: longer than its work on a query. */
const SETTLE_MS = 150;
const TREEMAP_REDRAWS = 12;
const TURNS = 4;
const WHEEL_STEPS = 200;
const THUMB_JUMPS = 60;
const LONG_TASK_MS = 16;

interface Contender {
  name: string;
  app: ProgramWindow;
  /** Its page is answered at once what it asked before, and asks each query once before the key. */
  answersAtOnce?: boolean;
}

/** The contender whose figures are the floor that the delay, the drawing and the frames set. */
const AT_ONCE = "answers at once";

/**
 * Keeps the time of the last key event, the commands sent and their answers, and the time of the
 * frame callbacks, before the page's scripts run.
 */
function instrument(): void {
  const record = window as any;
  const frame = window.requestAnimationFrame.bind(window);
  record.callbackMs = [];
  record.calls = [];
  window.requestAnimationFrame = (callback) =>
    frame((time) => {
      const start = performance.now();
      callback(time);
      record.callbackMs.push(performance.now() - start);
    });
  document.addEventListener("keydown", (event) => (record.lastKey = event.timeStamp), true);
  // With `answerAtOnce` set, a search or page of rows asked before is answered again at once.
  const remembered = new Map<string, unknown>();
  let host: any;
  Object.defineProperty(window, "__DUVORO_HOST__", {
    configurable: true,
    get: () => host,
    set(bridge) {
      host = {
        ...bridge,
        invoke: async (command: string, args: unknown) => {
          const call = { command, start: performance.now(), end: NaN };
          record.calls.push(call);
          const key = `${command} ${JSON.stringify(args)}`;
          const replayed = record.answerAtOnce && ["duvoro", "get_rows"].includes(command);
          try {
            if (replayed && remembered.has(key)) return remembered.get(key);
            const answer = await bridge.invoke(command, args);
            if (replayed) remembered.set(key, answer);
            return answer;
          } finally {
            call.end = performance.now();
          }
        },
      };
    },
  });
}

/** The sources of the page of a revision, laid out beside this checkout's so that they build. */
function peerSources(revision: string): string {
  const source = devVariable("DUVORO_SOURCE");
  const commit = execFileSync("git", ["-C", source, "rev-parse", "--short", revision]).toString();
  const folder = join(source, "build/peer-page", commit.trim());
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const archive = execFileSync("git", ["-C", source, "archive", commit.trim(), "ui"], {
    maxBuffer: 1 << 28,
  });
  execFileSync("tar", ["-x", "-C", folder], { input: archive });
  return join(folder, "ui");
}

/** Each contender in turn, starting with another one each round, so neither is always first. */
async function inTurns(
  contenders: Contender[],
  round: number,
  work: (contender: Contender) => Promise<void>,
): Promise<void> {
  for (let i = 0; i < contenders.length; i++) {
    await work(contenders[(round + i) % contenders.length]!);
  }
}

function mean(values: number[]): number {
  return values.reduce((sum, value) => sum + value, 0) / Math.max(1, values.length);
}

function meanOf<Key extends string>(records: Record<Key, number>[]): Record<Key, number> {
  const keys = Object.keys(records[0] ?? {}) as Key[];
  return Object.fromEntries(
    keys.map((key) => [key, mean(records.map((record) => record[key]))]),
  ) as Record<Key, number>;
}

/** Prints the figure of every contender, the first against its limit. */
function compare(
  what: string,
  figures: Map<string, number>,
  limit: number | undefined,
  unit: string,
): void {
  let first = true;
  for (const [name, value] of figures) {
    const label = figures.size > 1 ? `${what} (${name})` : what;
    if (first && limit !== undefined) reportAtMost(label, value, limit, unit);
    else report(label, value, unit);
    first = false;
  }
}

function explain(name: string, figures: Record<string, number>): void {
  console.log(`      ${name.padEnd(6)} where: ${where(figures)}`);
}

interface Typed {
  latency: number;
  where: Record<string, number>;
  /** When each command was sent and answered, in ms after the key. */
  calls: Record<string, number>;
}

/** The first call of each command, as `command sent→answered` after the key. */
function callTimes(calls: { command: string; start: number; end: number }[], key: number) {
  const times: Record<string, number> = {};
  for (const { command, start, end } of calls) {
    if (`${command} sent` in times) continue;
    times[`${command} sent`] = start - key;
    times[`${command} answered`] = end - key;
  }
  return times;
}

/**
 * From the key event to the end of the frame that painted `first` atop `total` results: the page
 * notes when its rows show them, and the trace gives that frame.
 */
async function typeLastKey(
  { app, answersAtOnce }: Contender,
  query: string,
  first: string,
  count: string,
): Promise<{ key: number; shown: number; end: number; calls: any[]; origin: number }> {
  const { page } = app;
  if (answersAtOnce) {
    // Its search and rows, then the page after them, asked now so that the key meets them in memory.
    await page.fill("#q", query);
    await page.waitForFunction(
      ([first, total]) =>
        document.querySelector('.grid-row[data-idx="0"] .cell.name')?.textContent === first &&
        (document.querySelector("#sb-count")?.textContent ?? "").startsWith(total!),
      [first, count],
    );
    await page.waitForTimeout(SETTLE_MS);
  }
  await page.fill("#q", query.slice(0, -1));
  await page.waitForTimeout(SETTLE_MS);
  // The shorter query may show the same rows, so what shows them is wiped first: well before
  // the key, as a user's last key comes to a page that has shown nothing new for a while.
  await page.evaluate(() => {
    document.querySelector("#sb-count")!.textContent = "";
    const cell = document.querySelector('.grid-row[data-idx="0"] .cell.name');
    const name = cell?.querySelector("span") ?? cell; // where the name's text is, in either page
    if (name) name.textContent = "";
    (window as any).calls = [];
  });
  await page.waitForTimeout(SETTLE_MS);
  await page.keyboard.press(query.at(-1)!);
  return page.evaluate(
    ([first, total]) =>
      new Promise<{ key: number; shown: number; end: number; calls: any[]; origin: number }>(
        (done) => {
          const shown = () => {
            const row = document.querySelector('.grid-row[data-idx="0"]:not([aria-busy])');
            const count = document.querySelector("#sb-count")?.textContent ?? "";
            return (
              row?.querySelector(".cell.name")?.textContent === first && count.startsWith(total)
            );
          };
          const observer = new MutationObserver(() => {
            if (!shown()) return;
            observer.disconnect();
            const at = performance.now();
            setTimeout(() => {
              const record = window as any;
              done({
                key: record.lastKey,
                shown: at,
                end: performance.now(),
                calls: record.calls,
                origin: performance.timeOrigin,
              });
            });
          });
          observer.observe(document.body, {
            subtree: true,
            childList: true,
            characterData: true,
            attributes: true,
          });
        },
      ),
    [first, count],
  );
}

/**
 * Of the time that the first search and the first rows of a query waited for, what the host took,
 * from the moment the bridge asked it to its answer: the rest is the bridge's own road.
 */
function hostTime(calls: { command: string; asked: number; answered?: number }[]): number {
  let total = 0;
  for (const command of ["duvoro", "get_rows"]) {
    const call = calls.find((candidate) => candidate.command === command);
    if (call?.answered !== undefined) total += call.answered - call.asked;
  }
  return total;
}

/** The time from `from` to `to` during which at least one call was waiting for its answer. */
function callTime(calls: { start: number; end: number }[], from: number, to: number): number {
  let total = 0;
  let reached = from;
  for (const { start, end } of [...calls].sort((a, b) => a.start - b.start)) {
    const begin = Math.max(start, reached);
    const finish = Math.min(end, to);
    if (finish > begin) total += finish - begin;
    reached = Math.max(reached, finish);
  }
  return total;
}

async function measureTyping(contenders: Contender[], host: Headless): Promise<void> {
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
  const typed = new Map<string, Typed[]>(contenders.map(({ name }) => [name, []]));
  const raw = new Map<string, Awaited<ReturnType<typeof typeLastKey>>[]>(
    contenders.map(({ name }) => [name, []]),
  );
  // Every contender traces all its queries, so the cost of tracing falls on each alike.
  let traces = new Map<string, Promise<Trace>>();
  const releases: (() => void)[] = [];
  for (const contender of contenders) {
    const { browser, page } = contender.app;
    let release = () => {};
    const done = new Promise<void>((resolve) => (release = resolve));
    releases.push(release);
    traces.set(
      contender.name,
      Trace.during(browser, page, () => done),
    );
  }
  await new Promise((resolve) => setTimeout(resolve, 500)); // the traces have started
  for (const [round, { query, first, total }] of expected.entries()) {
    const count = new Intl.NumberFormat("lt-LT").format(total);
    await inTurns(contenders, round, async (contender) => {
      raw.get(contender.name)!.push(await typeLastKey(contender, query, first, count));
    });
  }
  // The last query's frame is still to come when its rows show.
  await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
  for (const release of releases) release();
  for (const contender of contenders) {
    const trace = await traces.get(contender.name)!;
    for (const { key, shown, end, calls, origin } of raw.get(contender.name)!) {
      const from = key + trace.offset;
      const frame = trace.paintingTask(shown + trace.offset);
      const to = frame?.end ?? end + trace.offset;
      const drawn = trace.taskAt(shown + trace.offset)?.end ?? shown + trace.offset;
      const hostCalls = contender.app.calls.filter(
        ({ asked }) => asked >= origin + key && asked < origin + key + (to - from),
      );
      const search = calls.find((call: any) => call.command === "duvoro");
      const times = trace.breakdown(from, to);
      const own = KINDS.reduce((sum, kind) => sum + times[kind], 0);
      typed.get(contender.name)!.push({
        latency: to - from,
        where: {
          ...Object.fromEntries(KINDS.map((kind) => [kind, times[kind]])),
          other: times.busy - own,
          bridge: callTime(calls, key, to - trace.offset),
          host: hostTime(hostCalls),
          timers: search ? search.start - key : NaN,
          frames: trace.framesIn(from, to),
        },
        calls: {
          ...callTimes(calls, key),
          "rows drawn": drawn - from,
          "their frame began": (frame?.start ?? to) - from,
        },
      });
    }
  }
  traces = new Map();

  heading(`From the last key to painted rows, ${QUERIES.length} queries on a million files`);
  const figure = (share: number) =>
    new Map(
      [...typed].map(([name, runs]) => [
        name,
        percentile(
          runs.map((run) => run.latency),
          share,
        ),
      ]),
    );
  compare("median (the 30 ms wait included)", figure(0.5), 50, "ms");
  const medians = figure(0.5);
  report(
    "the median's part above that floor, the work of the host and the road to it",
    medians.get(contenders[0]!.name)! - medians.get(AT_ONCE)!,
    "ms",
  );
  compare("90th percentile", figure(0.9), 60, "ms");
  compare("slowest", figure(1), undefined, "ms");
  console.log(
    "    mean ms of each query: the page's own work by kind; what it waited for (calls under way," +
      " of which the host's part of the search and first rows; its own timer); its frames:",
  );
  for (const [name, runs] of typed) explain(name, meanOf(runs.map((run) => run.where)));
  console.log(
    "    mean ms after the key at which each command was sent and answered, the task that drew" +
      " the rows ended, and the engine began the frame that paints them:",
  );
  for (const [name, runs] of typed) explain(name, meanOf(runs.map((run) => run.calls)));

  const roundTrips = await contenders[0]!.app.page.evaluate(async () => {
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

interface Tasks {
  durations: number[];
  /** Where the time of the longest task went. */
  longest: Record<Kind | "busy", number>;
}

/** The tasks of the page's main thread while `work` runs. */
async function tasksDuring({ app }: Contender, work: () => Promise<void>): Promise<Tasks> {
  const trace = await Trace.during(app.browser, app.page, work);
  const tasks = trace.tasks();
  const longest = tasks.reduce((a, b) => (b.end - b.start > a.end - a.start ? b : a));
  return {
    durations: tasks.map((task) => task.end - task.start),
    longest: trace.breakdown(longest.start, longest.end),
  };
}

function reportTasks(what: string, measured: Map<string, Tasks[]>): void {
  const all = new Map(
    [...measured].map(([name, runs]) => [name, runs.flatMap((run) => run.durations)]),
  );
  heading(`${what}: ${[...all.values()][0]!.length} tasks of the page's main thread`);
  const figure = (pick: (tasks: number[]) => number) =>
    new Map([...all].map(([name, tasks]) => [name, pick(tasks)]));
  compare(
    "the longest task",
    figure((tasks) => Math.max(...tasks)),
    LONG_TASK_MS,
    "ms",
  );
  compare(
    "the 99th percentile of the tasks",
    figure((tasks) => percentile(tasks, 0.99)),
    8,
    "ms",
  );
  compare(
    `tasks over ${LONG_TASK_MS} ms`,
    figure((tasks) => tasks.filter((ms) => ms > LONG_TASK_MS).length),
    undefined,
    "",
  );
  console.log("    the longest task of each turn, mean ms by kind:");
  for (const [name, runs] of measured) explain(name, meanOf(runs.map((run) => run.longest)));
}

async function showEverything({ app }: Contender): Promise<void> {
  const { page } = app;
  await page.fill("#q", "");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() =>
    /^1\s\d{3}\s\d{3} /.test(document.querySelector("#sb-count")?.textContent ?? ""),
  );
  const box = (await page.locator(".grid-scroller").boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
}

async function measureScrolling(contenders: Contender[]): Promise<void> {
  for (const contender of contenders) await showEverything(contender);
  const wheel = new Map<string, Tasks[]>(contenders.map(({ name }) => [name, []]));
  const thumb = new Map<string, Tasks[]>(contenders.map(({ name }) => [name, []]));
  for (let round = 0; round < TURNS; round++) {
    await inTurns(contenders, round, async (contender) => {
      const { page } = contender.app;
      const tasks = await tasksDuring(contender, async () => {
        for (let step = 0; step < WHEEL_STEPS / TURNS; step++) {
          await page.mouse.wheel(0, step % 50 < 40 ? 240 : -480);
          await page.waitForTimeout(8);
        }
      });
      wheel.get(contender.name)!.push(tasks);
    });
  }
  for (let round = 0; round < TURNS; round++) {
    await inTurns(contenders, round, async (contender) => {
      const { page } = contender.app;
      const tasks = await tasksDuring(contender, async () => {
        for (let jump = 0; jump < THUMB_JUMPS / TURNS; jump++) {
          const share = ((round * (THUMB_JUMPS / TURNS) + jump) * 0.37) % 1;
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
      thumb.get(contender.name)!.push(tasks);
    });
  }
  reportTasks("Scrolling a million rows by the wheel", wheel);
  reportTasks("Dragging the thumb through a million rows", thumb);
}

/** The longest frame callback after the map was laid out anew for a window of about this size. */
async function treemapRedraw({ app }: Contender, width: number, height: number): Promise<number> {
  const { page } = app;
  await page.evaluate(() => ((window as any).callbackMs = []));
  await page.setViewportSize({ width, height });
  await page.waitForTimeout(300);
  return page.evaluate(() => Math.max(...(window as any).callbackMs));
}

async function measureTreemap(contenders: Contender[], host: Headless): Promise<void> {
  for (const { app } of contenders) {
    await app.page.keyboard.press("Control+2");
    await app.page.locator("#du-tree .tnode", { hasText: "Users" }).waitFor();
  }
  const { id } = await host.call("dir_children", { path: "D:\\" });
  const nodes = (
    await host.call<unknown[]>("treemap", { id, maxNodes: 4000, minFraction: 0.00002 })
  ).length;
  heading(`The treemap of ${nodes} nodes, laid out, shaded and labelled`);
  for (const [width, height] of [
    [1280, 800],
    [2210, 965],
  ] as const) {
    const times = new Map<string, number[]>(contenders.map(({ name }) => [name, []]));
    const tasks = new Map<string, Tasks[]>(contenders.map(({ name }) => [name, []]));
    for (let i = 0; i < TREEMAP_REDRAWS; i++) {
      await inTurns(contenders, i, async (contender) => {
        let ms = 0;
        const traced = await tasksDuring(contender, async () => {
          ms = await treemapRedraw(contender, width + (i % 2) * 2, height);
        });
        times.get(contender.name)!.push(ms);
        tasks.get(contender.name)!.push(traced);
      });
    }
    const canvas = await contenders[0]!.app.page.$eval(
      "#du-canvas",
      (map) => `${map.clientWidth}x${map.clientHeight}`,
    );
    const median = new Map([...times].map(([name, runs]) => [name, percentile(runs, 0.5)]));
    compare(`in a window of ${width}x${height} (a map of ${canvas}), median`, median, 25, "ms");
    console.log("    the longest task of each redraw, mean ms by kind:");
    for (const [name, runs] of tasks) explain(name, meanOf(runs.map((run) => run.longest)));
  }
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
  const options = { width: 1280, height: 800, instrument };
  const contenders: Contender[] = [{ name: "this", app: await ProgramWindow.open(host, options) }];
  const peer = process.env.DUVORO_PEER_PAGE;
  if (peer) {
    const sources = peerSources(peer);
    contenders.push({ name: peer, app: await ProgramWindow.open(host, { ...options, sources }) });
  }
  const atOnce = await ProgramWindow.open(host, options);
  await atOnce.page.evaluate(() => ((window as any).answerAtOnce = true));
  const floor: Contender = { name: AT_ONCE, app: atOnce, answersAtOnce: true };
  await measureTyping([...contenders, floor], host);
  await atOnce.close();
  await measureScrolling(contenders);
  await measureTreemap(contenders, host);
  for (const { app } of contenders) await app.close();
  await host.close();
} finally {
  await machine.dispose();
}
