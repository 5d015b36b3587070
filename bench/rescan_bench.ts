// The resident memory of the headless host while a drive of a million real files is unplugged and
// plugged in again, ten times, with a few searches each time as a user would make. Memory that
// the old index and the searches let go must come back: the host stays level, cycle after cycle.

import * as fs from "node:fs";
import { Headless } from "../tests/support/headless";
import { Machine } from "../tests/support/machine";
import { heading, millionFiles, report, reportAtMost } from "./measure";

const CYCLES = 10;
const SEARCHES = ["", "e", "report", "*.jpg"];
// The first cycles settle the heaps; the growth is taken over the rest.
const SETTLING = 2;
// Left to itself, the allocator grows the host by about 10 MB a cycle.
const MB_PER_CYCLE = 2;

function residentMb(pid: number): number {
  const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
}

const tree = millionFiles();
const machine = new Machine();
machine.addDrive("D", { target: tree });
try {
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  const pid = host.program.process.pid!;
  heading(
    `${(await host.status()).totalEntries} entries, the drive unplugged and back ${CYCLES} times`,
  );
  const sizes: number[] = [];
  for (let cycle = 1; cycle <= CYCLES; cycle++) {
    machine.removeDrive("D");
    await host.statusWhen(({ volumes }) => volumes.every(({ root }) => root !== "D:\\"));
    machine.addDrive("D", { target: tree });
    await host.indexed("D:\\");
    for (const query of SEARCHES) await host.search(query);
    for (const query of SEARCHES) await host.search(query, { sort: "size" });
    sizes.push(residentMb(pid));
    report(`resident after cycle ${cycle}`, sizes.at(-1)!, "MB");
  }
  const growth = (sizes.at(-1)! - sizes[SETTLING - 1]) / (CYCLES - SETTLING);
  reportAtMost(`growth per cycle after the first ${SETTLING}`, growth, MB_PER_CYCLE, "MB");
  await host.close();
} finally {
  await machine.dispose();
}
