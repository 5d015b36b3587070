// The running application over a million real files, through the headless host: its first start
// for a new user, which is timed afresh several times, beside the walk and commit of its drive
// alone; from writing a search to holding its first 200 rows, beside plocate counting the same word
// in its database; the same while files change; the longest wait while a folder fills; and the
// processor use at rest.

import { execFileSync, spawnSync } from "node:child_process";
import * as fs from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { binFolder } from "../tests/support/build";
import { Headless } from "../tests/support/headless";
import { Machine } from "../tests/support/machine";
import { heading, millionFiles, percentile, report, reportAtMost, timeMs } from "./measure";

const COMMON_WORD = "index";
const ABSENT_WORD = "qzxjvw";
const FIRST_PAGE = 200;
const RUNS = 25;
const CHANGES_PER_SECOND = 1000;
const FILES_IN_ONE_FOLDER = 50_000;
const REST_SECONDS = 20;
const FIRST_STARTS = 5;

const tree = millionFiles();
const database = join(tree, "..", "plocate.db");
if (!fs.existsSync(database)) execFileSync("updatedb", ["-l", "0", "-U", tree, "-o", database]);

function plocateMs(word: string): number {
  const times = Array.from({ length: RUNS }, () => {
    const start = performance.now();
    // It answers 1 when it finds nothing.
    spawnSync("plocate", ["-d", database, "-bic", word]);
    return performance.now() - start;
  });
  return percentile(times, 0.5);
}

interface Timing {
  /** From writing the search to holding its first rows. */
  ms: number;
  /** The search alone, as the program measured it. */
  searchMs: number;
}

async function firstPage(host: Headless, word: string): Promise<Timing> {
  let searchMs = 0;
  const ms = await timeMs(async () => {
    const { gen, elapsedMs } = await host.search(word);
    searchMs = elapsedMs;
    await host.call("get_rows", { gen, offset: 0, count: FIRST_PAGE });
  });
  return { ms, searchMs };
}

async function medianFirstPage(host: Headless, word: string): Promise<Timing> {
  const timings: Timing[] = [];
  for (let run = 0; run < RUNS; run++) timings.push(await firstPage(host, word));
  return {
    ms: percentile(
      timings.map(({ ms }) => ms),
      0.5,
    ),
    searchMs: percentile(
      timings.map(({ searchMs }) => searchMs),
      0.5,
    ),
  };
}

function reportFirstPage(what: string, timing: Timing, limit: number): void {
  reportAtMost(what, timing.ms, limit, "ms");
  report("  of which the search itself", timing.searchMs, "ms");
}

/** Creates, rewrites and removes files of `folder` at the given pace until `stop` is set. */
async function changeFiles(folder: string, perSecond: number, stop: { set: boolean }) {
  const step = 10;
  let number = 0;
  while (!stop.set) {
    const start = performance.now();
    for (let change = 0; change < (perSecond * step) / 1000; change++, number++) {
      const path = join(folder, `churn ${number % 2000}.txt`);
      if (number % 3 === 2) fs.rmSync(path, { force: true });
      else fs.writeFileSync(path, `${number}`);
    }
    await sleep(Math.max(0, step - (performance.now() - start)));
  }
}

/** Processor time of the process so far, in seconds. */
function cpuSeconds(pid: number): number {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  const ticks = Number(fields[11]) + Number(fields[12]);
  return ticks / Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
}

/** The time of day of a line of log.txt, in milliseconds, and what the pattern captured. */
function loggedAt(log: string, pattern: RegExp): { at: number; captured: string[] } {
  for (const line of log.split("\n")) {
    const found = line.match(pattern);
    const [, hours, minutes, seconds] = line.match(/ (\d\d):(\d\d):(\d\d\.\d\d\d) /) ?? [];
    if (!found || seconds === undefined) continue;
    const at = ((Number(hours) * 60 + Number(minutes)) * 60 + Number(seconds)) * 1000;
    return { at, captured: found.slice(1) };
  }
  throw new Error(`no line of log.txt says ${pattern}`);
}

function newMachine(): Machine {
  const machine = new Machine();
  machine.addDrive("D", { target: tree });
  machine.addDrive("E");
  return machine;
}

/** Where the time of one first start went, in milliseconds. */
interface FirstStart {
  /** Up to both drives walked, committed and watched. */
  ms: number;
  /** From the program's first line of log.txt to the walk of D: committed. */
  toCommitMs: number;
  /** Settings, the index file, the workers and their watches, up to the walk of D:. */
  beforeWalkMs: number;
  /** The walk of D:, each folder watched as it is reached. */
  walkMs: number;
  /** Its commit, the wait for the index lock included. */
  commitMs: number;
}

/** A new user's first start, up to both drives walked, committed and watched. */
async function firstStart(machine: Machine): Promise<{ host: Headless; start: FirstStart }> {
  let host: Headless | undefined;
  const ms = await timeMs(async () => {
    host = await Headless.start(machine);
    await host.indexed("D:\\", "E:\\");
  });
  const log = machine.log();
  const started = loggedAt(log, /KRV Duvoro .* starting/).at;
  const listed = loggedAt(log, /D:\\: listed \d+ entries in (\d+) ms/);
  const walkMs = Number(listed.captured[0]);
  const committed = loggedAt(log, /volume D:.* committed/).at;
  const start = {
    ms,
    toCommitMs: committed - started,
    beforeWalkMs: listed.at - walkMs - started,
    walkMs,
    commitMs: committed - listed.at,
  };
  return { host: host!, start };
}

/** The walk and commit of the same tree alone, in a fresh process, as `./dev bench fs` has them. */
function walkAndCommitAlone(): { walkMs: number; commitMs: number } {
  const result = join(tmpdir(), `duvoro-walk-alone-${process.pid}.txt`);
  execFileSync(join(binFolder, "fs-bench"), ["--start", "walk", tree, result]);
  const timings = new Map(
    fs
      .readFileSync(result, "utf8")
      .trim()
      .split("\n")
      .map((line) => [line.split(" ")[0], Number(line.split(" ")[1])]),
  );
  fs.rmSync(result);
  return { walkMs: timings.get("read")!, commitMs: timings.get("commit")! };
}

function median<T>(values: T[], of: (value: T) => number): number {
  return percentile(values.map(of), 0.5);
}

// Takes turns with the walk alone, so that a busy moment of the machine costs both alike.
const starts: FirstStart[] = [];
const alone: { walkMs: number; commitMs: number }[] = [];
for (let start = 1; start < FIRST_STARTS; start++) {
  alone.push(walkAndCommitAlone());
  const machine = newMachine();
  try {
    const { host, start } = await firstStart(machine);
    starts.push(start);
    await host.close();
  } finally {
    await machine.dispose();
  }
}
alone.push(walkAndCommitAlone());
const machine = newMachine();
try {
  const { host, start } = await firstStart(machine);
  starts.push(start);
  const entries = (await host.status()).totalEntries;
  heading(`${entries} entries, a new user's first start, ${FIRST_STARTS} times`);
  const times = starts.map((one) => one.ms);
  report("to every drive walked and watched, median", percentile(times, 0.5), "ms");
  report("to every drive walked and watched, worst", Math.max(...times), "ms");
  const toCommit = median(starts, (one) => one.toCommitMs);
  report("  of which from the start to the walk of D: committed, median", toCommit, "ms");
  report(
    "    before the walk, median",
    median(starts, (one) => one.beforeWalkMs),
    "ms",
  );
  const walk = median(starts, (one) => one.walkMs);
  report("    the walk, each folder watched as it is reached, median", walk, "ms");
  report(
    "    the commit, median",
    median(starts, (one) => one.commitMs),
    "ms",
  );
  const aloneTotal = median(alone, (one) => one.walkMs + one.commitMs);
  const aloneWalk = median(alone, (one) => one.walkMs);
  report("walk and commit alone, in a fresh process, median", aloneTotal, "ms");
  report("  of which the walk, median", aloneWalk, "ms");
  report(
    "  of which the commit, median",
    median(alone, (one) => one.commitMs),
    "ms",
  );
  report("the watches: the walk in the program against alone, medians", walk / aloneWalk, "x");
  reportAtMost(
    "to D: committed against walk and commit alone, medians",
    toCommit / aloneTotal,
    1.5,
    "x",
  );
  const common = await host.search(COMMON_WORD);
  report(`matches of "${COMMON_WORD}"`, common.total, "");

  const theirCommon = plocateMs(COMMON_WORD);
  const theirAbsent = plocateMs(ABSENT_WORD);
  const ourCommon = await medianFirstPage(host, COMMON_WORD);
  const ourAbsent = await medianFirstPage(host, ABSENT_WORD);
  heading("Request to the first 200 rows (median), beside plocate -bic WORD");
  report(`plocate, common word "${COMMON_WORD}"`, theirCommon, "ms");
  reportFirstPage("duvoro, common word", ourCommon, theirCommon / 10);
  report(`plocate, absent word "${ABSENT_WORD}"`, theirAbsent, "ms");
  reportFirstPage("duvoro, absent word", ourAbsent, theirAbsent);

  const stop = { set: false };
  const changing = changeFiles(machine.native("E:\\"), CHANGES_PER_SECOND, stop);
  await sleep(2000);
  const busyCommon = await medianFirstPage(host, COMMON_WORD);
  const busyAbsent = await medianFirstPage(host, ABSENT_WORD);
  stop.set = true;
  await changing;
  heading(`The same while ${CHANGES_PER_SECOND} files a second change`);
  reportFirstPage("duvoro, common word", busyCommon, theirCommon / 10);
  reportFirstPage("duvoro, absent word", busyAbsent, theirAbsent);

  // Searches one after another while the folder fills, and for a moment after.
  const folder = machine.native("E:\\Landing");
  fs.mkdirSync(folder);
  let filling = true;
  const filled = (async () => {
    for (let file = 0; file < FILES_IN_ONE_FOLDER; file++) {
      fs.writeFileSync(join(folder, `landed ${file}.dat`), "");
      if (file % 500 === 0) await sleep(0);
    }
    await sleep(3000);
    filling = false;
  })();
  let longest = 0;
  let searches = 0;
  while (filling) {
    longest = Math.max(longest, (await firstPage(host, COMMON_WORD)).ms);
    searches++;
  }
  await filled;
  heading(`${FILES_IN_ONE_FOLDER} files landing in one folder`);
  report("searches made meanwhile", searches, "");
  reportAtMost("longest request to the first 200 rows", longest, 1000, "ms");
  await host.indexed("E:\\");
  const landed = await host.search("landed");
  report("files of the folder found afterwards", landed.total, "");

  await sleep(3000);
  const pid = host.program.process.pid!;
  const before = cpuSeconds(pid);
  await sleep(REST_SECONDS * 1000);
  const rest = (100 * (cpuSeconds(pid) - before)) / REST_SECONDS;
  heading(`At rest for ${REST_SECONDS} s`);
  report("processor use, share of one core", rest, "%");
  await host.close();
} finally {
  await machine.dispose();
}
