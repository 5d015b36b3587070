// Timing and reporting for the measurements that are scripts, in the manner of measure.h.

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { devVariable } from "../tests/support/build";

/** A folder of a million real files, made at the first use. Leave it unchanged. */
export function millionFiles(): string {
  const tree = join(devVariable("DUVORO_BENCH_DATA"), "tree");
  const script = join(devVariable("DUVORO_SOURCE"), "bench/make_tree.py");
  execFileSync("python3", [script, tree], { stdio: "inherit" });
  return tree;
}

export async function timeMs(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

/** The value that `share` of all values do not exceed: 0.5 gives the median. */
export function percentile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

export function heading(text: string): void {
  console.log(`\n${text}`);
}

/** A figure without a limit, such as a peer's time. */
export function report(what: string, value: number, unit: string): void {
  console.log(`  ${what.padEnd(58)} ${value.toFixed(2).padStart(10)} ${unit}`);
}

export function reportAtMost(what: string, value: number, limit: number, unit: string): void {
  const verdict = value <= limit ? "met" : "MISSED";
  report(what, value, `${unit.padEnd(6)} at most ${Number(limit.toPrecision(4))}: ${verdict}`);
}

export function reportAtLeast(what: string, value: number, limit: number, unit: string): void {
  const verdict = value >= limit ? "met" : "MISSED";
  report(what, value, `${unit.padEnd(6)} at least ${Number(limit.toPrecision(4))}: ${verdict}`);
}
