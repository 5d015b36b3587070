// The long trial: the program runs for half an hour (DUVORO_SOAK_MINUTES) over a folder that
// changes all the time and over this machine's /usr, read only, with content search on, while a
// user types, the settings change and the program is restarted, gently or by a kill. Two copies
// run: the headless host, which answers every search exactly, and the program with its window,
// typed into through the display. It fails on a crash, on a call that takes longer than a minute,
// and unless at the end the results equal the disk. The memory of both is sampled throughout and
// written to build/<preset>/soak/memory.csv, process by process.

import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { binFolder, underThreadSanitizer } from "../support/build";
import { Display } from "../support/display";
import { Headless, pathOf } from "../support/headless";
import { Machine } from "../support/machine";
import type { Program } from "../support/program";
import { until } from "../support/wait";
import { copyFound, TITLE, windowEnv } from "../support/window";
import { Churn, WORDS } from "./churn";
import { Memory } from "./memory";

const MINUTES = Number(process.env.DUVORO_SOAK_MINUTES ?? 30);
const SYSTEM_FOLDER = "/usr";
/** Longer than any call takes on a busy machine; a call still unanswered then has hung. */
const HANG_MS = 60_000;
/** When the headless host restarts, in minutes from the start; each second one is a kill. */
const RESTARTS = [0.4, 0.55, 0.7, 0.85].map((share) => share * MINUTES);
const WINDOW_RESTART = 0.5 * MINUTES;

const faults: string[] = [];
const started = Date.now();
const minutes = () => (Date.now() - started) / 60_000;
const log = (text: string) => console.log(`[${minutes().toFixed(1).padStart(5)} min] ${text}`);
const fault = (text: string) => {
  faults.push(`${minutes().toFixed(1)} min: ${text}`);
  log(`FAULT ${text}`);
};

/** The promise's value, or a fault once it has taken HANG_MS. */
async function inTime<T>(what: string, promise: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const hang = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer to ${what} in ${HANG_MS} ms`)), HANG_MS);
  });
  try {
    return await Promise.race([promise, hang]);
  } finally {
    clearTimeout(timer);
  }
}

/** What a user types, one key at a time, with the options of the search. */
const SEARCHES: [string, Record<string, unknown>][] = [
  ["python", {}],
  ["lib so", { sort: "size", descending: true }],
  ["*.txt", {}],
  [`content:${WORDS[0]}`, {}],
  [`content:${WORDS[1]} | ${WORDS[2]}`, {}],
  ["share doc copyright", { matchPath: true }],
  ["^[a-c].*\\.md$", { regex: true }],
  [`${WORDS[3]} !txt`, { sort: "path" }],
  ["include", { wholeWord: true, sort: "modified" }],
  ["Readme", { matchCase: true }],
];

/** The host's client keeps every line it read; over half an hour of listings that is too much. */
function forgetOutput(host: Headless): void {
  host.lines.length = 0;
  host.program.stdout = "";
}

async function typeSearch(host: Headless, round: number): Promise<number> {
  forgetOutput(host);
  const [query, options] = SEARCHES[round % SEARCHES.length];
  const answers = [];
  for (let length = 1; length <= query.length; length++) {
    answers.push(host.search(query.slice(0, length), options));
    await sleep(60);
  }
  const begun = performance.now();
  // A search that the next key overtakes is cancelled; the last one must answer.
  const replies = await inTime(`the search ${query}`, Promise.allSettled(answers));
  for (const reply of replies) {
    if (reply.status === "rejected" && !/cancelled/.test(String(reply.reason))) throw reply.reason;
  }
  const settled = replies.at(-1)!;
  if (settled.status === "rejected") throw settled.reason;
  const last = settled.value;
  if (last.error === undefined && last.total > 0) {
    await inTime("get_rows", host.call("get_rows", { gen: last.gen, offset: 0, count: 200 }));
  }
  return performance.now() - begun;
}

/** Each change of settings, and the one that undoes it; the trial takes them in turn. */
const SETTINGS_CHANGES: [string, (settings: any, on: boolean) => void][] = [
  ["hidden files", (s, on) => (s.show_hidden = on)],
  [
    "content of the system's documents",
    (s, on) => {
      s.content.folders = on ? ["D:\\", "E:\\share\\doc"] : ["D:\\"];
    },
  ],
  ["an excluded folder", (s, on) => (s.exclude = on ? ["D:\\kept"] : [])],
  ["drive E", (s, on) => (s.drives.E = !on)],
  ["content search", (s, on) => (s.content.enabled = !on)],
  [
    "more extensions",
    (s, on) => {
      s.content.extensions = on
        ? [...s.content.extensions, "log"]
        : s.content.extensions.filter((e: string) => e !== "log");
    },
  ],
  ["theme", (s, on) => (s.theme = on ? "dark" : "system")],
];

async function changeSettings(host: Headless, round: number): Promise<void> {
  const [name, change] = SETTINGS_CHANGES[Math.floor(round / 2) % SETTINGS_CHANGES.length];
  const settings = await inTime("get_settings", host.call("get_settings"));
  change(settings, round % 2 === 0);
  log(`settings: ${round % 2 === 0 ? "changing" : "restoring"} ${name}`);
  await inTime("save_settings", host.call("save_settings", { settings }));
}

/** The settings the trial starts from and ends with: everything indexed and visible. */
function writeSettings(machine: Machine): void {
  machine.writeSettings({
    drives: { D: true, E: true },
    show_hidden: true,
    minimize_to_tray: false,
    content: { enabled: true, folders: ["D:\\"] },
  });
}

function readOnlySystemDrive(machine: Machine): void {
  machine.addDrive("E", { target: SYSTEM_FOLDER });
}

/** The headless host: typing, settings and restarts, until the time is up. */
async function runHeadless(machine: Machine, memory: Memory): Promise<Headless> {
  let host = await Headless.start(machine);
  memory.watch("headless", host.program);
  await inTime("the first walk", host.indexed("D:\\", "E:\\"));
  log("headless: indexed");
  const restarts = [...RESTARTS];
  let round = 0;
  let settingsRound = 0;
  let lastSettings = Date.now();
  const latencies: number[] = [];
  while (minutes() < MINUTES) {
    try {
      latencies.push(await typeSearch(host, round++));
      if (Date.now() - lastSettings > 45_000) {
        await changeSettings(host, settingsRound++);
        lastSettings = Date.now();
      }
      await inTime("status", host.status());
    } catch (error) {
      fault(`headless: ${(error as Error).message}`);
      if (!host.program.running) {
        fault(`headless ended: ${host.program.stderr.slice(-2000)}`);
        host = await Headless.start(machine);
        memory.watch("headless", host.program);
      }
    }
    if (restarts.length > 0 && minutes() >= restarts[0]) {
      const kill = (RESTARTS.length - restarts.length) % 2 === 1;
      restarts.shift();
      host = await restart(machine, host, kill, memory);
    }
    await sleep(500 + Math.random() * 1500);
  }
  latencies.sort((a, b) => a - b);
  log(
    `headless: ${latencies.length} searches typed; after the last key, median ` +
      `${latencies[latencies.length >> 1]?.toFixed(0)} ms, slowest ${latencies.at(-1)?.toFixed(0)} ms`,
  );
  return host;
}

async function restart(machine: Machine, host: Headless, kill: boolean, memory: Memory) {
  log(`headless: ${kill ? "killing" : "closing"} the host`);
  if (kill) {
    await host.program.kill();
  } else {
    try {
      await inTime("the host's exit", host.close());
    } catch (error) {
      fault(`headless: ${(error as Error).message}`);
      await host.program.kill();
    }
  }
  const next = await Headless.start(machine);
  memory.watch("headless", next.program);
  try {
    // Drive E may be off at the moment.
    const { drives } = await next.call("get_settings");
    const roots = ["D:\\", ...(drives.E ? ["E:\\"] : [])];
    await inTime("the walk after the restart", next.indexed(...roots));
    log("headless: indexed again");
  } catch (error) {
    fault(`headless: ${(error as Error).message}`);
  }
  return next;
}

/** The program with its window: typed into, restarted once, and asked at the end. */
async function runWindow(machine: Machine, display: Display, memory: Memory): Promise<Program> {
  const env = windowEnv(machine, display);
  const start = async () => {
    const program = await machine.spawn("krv-duvoro", [], env);
    memory.watch("window", program);
    await display.window(TITLE);
    return program;
  };
  let program = await start();
  let restarted = false;
  let round = 0;
  while (minutes() < MINUTES) {
    const [query] = SEARCHES[round++ % SEARCHES.length];
    await display.keys("ctrl+f", "ctrl+a");
    await display.type(query);
    await display.keys("Escape", "Down", "Down", "Up");
    if (!program.running) {
      fault(`window: the program ended: ${program.stderr.slice(-2000)}`);
      program = await start();
    }
    if (!restarted && minutes() >= WINDOW_RESTART) {
      restarted = true;
      log("window: ending the program with SIGTERM");
      program.process.kill("SIGTERM");
      const { code, signal } = await inTime("the window's exit", program.exited);
      if (code !== 0) fault(`window: the program ended with ${signal ?? code}`);
      program = await start();
    }
    await sleep(2000 + Math.random() * 2000);
  }
  return program;
}

/** The first few differences between two sorted lists. */
function difference(shown: string[], disk: string[]): string {
  const shownSet = new Set(shown);
  const diskSet = new Set(disk);
  const missing = disk.filter((path) => !shownSet.has(path)).slice(0, 10);
  const extra = shown.filter((path) => !diskSet.has(path)).slice(0, 10);
  return `${shown.length} shown, ${disk.length} on disk; missing ${missing.join(", ")}; extra ${extra.join(", ")}`;
}

/** Waits until the index shows the folder as the disk holds it. */
async function checkEqual(host: Headless, machine: Machine, root: string): Promise<void> {
  let shown: string[] = [];
  let disk: string[] = [];
  try {
    await until(
      () => `${root} to equal the disk: ${difference(shown, disk)}`,
      async () => {
        forgetOutput(host);
        shown = await host.pathsBelow(root);
        disk = machine.list(root);
        return shown.length === disk.length && shown.every((path, i) => path === disk[i]);
      },
    );
    log(`the end: ${root} equals the disk, ${disk.length} entries`);
  } catch (error) {
    fault((error as Error).message);
  }
}

async function checkContent(host: Headless, churn: Churn): Promise<void> {
  await inTime(
    "the content index",
    host.statusWhen(({ content }) => content && !content.running),
  );
  for (const word of WORDS) {
    let shown: string[] = [];
    let disk: string[] = [];
    try {
      await until(
        () => `content:${word} to equal the disk: ${difference(shown, disk)}`,
        async () => {
          forgetOutput(host);
          shown = (await host.paths(`content:${word}`)).sort();
          disk = churn.filesHolding(word);
          return shown.length === disk.length && shown.every((path, i) => path === disk[i]);
        },
      );
      log(`the end: content:${word} finds the ${disk.length} files that hold it`);
    } catch (error) {
      fault((error as Error).message);
    }
  }
}

async function checkSizes(host: Headless, churn: Churn): Promise<void> {
  forgetOutput(host);
  const rows = (await host.rows("*", { matchPath: true })).filter(
    (row) => pathOf(row).startsWith("D:\\") && !row.isDir,
  );
  const wrong = rows.filter((row) => churn.sizeOf(pathOf(row)) !== row.size);
  if (wrong.length > 0)
    fault(`sizes differ from the disk: ${wrong.slice(0, 5).map(pathOf).join(", ")}`);
  else log(`the end: the sizes of ${rows.length} files equal the disk`);
}

/** The window finds what was written last, and closing it ends the program. */
async function closeWindow(display: Display, window: Program, churn: Churn): Promise<void> {
  const last = churn.createLast();
  try {
    await copyFound(display, last.name, last.path);
    log("the end: the window finds the last file written");
  } catch (error) {
    fault(`window: ${(error as Error).message}`);
  }
  await display.keys("alt+F4");
  const { code, signal } = await inTime("the window's exit", window.exited);
  if (code !== 0) fault(`window: closing ended it with ${signal ?? code}`);
}

/** The settings of the start again, so that everything is shown. */
async function showEverything(host: Headless): Promise<void> {
  const settings = await host.call("get_settings");
  settings.exclude = [];
  settings.show_hidden = true;
  settings.drives.E = true;
  settings.content.enabled = true;
  settings.content.folders = ["D:\\"];
  settings.content.extensions = settings.content.extensions.filter((e: string) => e !== "log");
  await host.call("save_settings", { settings });
}

async function main(): Promise<void> {
  log(`a trial of ${MINUTES} minutes with the programs of ${binFolder}`);
  const machine = new Machine();
  const windowMachine = new Machine();
  // The window's toolkit is not built with ThreadSanitizer: under it the host runs alone.
  const display = underThreadSanitizer ? undefined : await Display.start();
  const memory = new Memory(join(binFolder, "..", "soak"));
  machine.addDrive("D");
  const churn = new Churn(machine.native("D:\\"), "D:\\");
  windowMachine.addDrive("D", { target: machine.native("D:\\") });
  for (const each of [machine, windowMachine]) {
    readOnlySystemDrive(each);
    writeSettings(each);
  }
  churn.seed();
  const stopChurn = churn.run(() => minutes() < MINUTES);
  try {
    const [host, window] = await Promise.all([
      runHeadless(machine, memory),
      display && runWindow(windowMachine, display, memory),
    ]);
    await stopChurn;
    log(`churn: ${churn.summary()}`);
    await showEverything(host);
    await inTime("the last walk", host.indexed("D:\\", "E:\\"));
    await checkEqual(host, machine, "D:\\");
    await checkEqual(host, machine, "E:\\");
    await checkSizes(host, churn);
    await checkContent(host, churn);
    if (display && window) await closeWindow(display, window, churn);
    await inTime("the host's exit", host.close()).catch((error) => fault(String(error)));
  } finally {
    memory.stop();
    log(memory.report());
    for (const each of [machine, windowMachine]) {
      await each.killPrograms();
      // Only the link to the system's folder goes, never what it points to.
      each.removeDrive("E");
      await each.dispose();
    }
    await display?.dispose();
  }
  if (faults.length > 0) {
    console.log(`\n${faults.length} faults:\n${faults.join("\n")}`);
    process.exit(1);
  }
  console.log("\nNo faults.");
}

await main();
