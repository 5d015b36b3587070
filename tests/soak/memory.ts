// The resident memory of the programs of a trial, sampled every few seconds: of each process of
// each program, since the window's web content runs in processes of its own and they grow apart.

import * as fs from "node:fs";
import { join } from "node:path";
import type { Program } from "../support/program";

const EVERY_MS = 10_000;

interface Sample {
  minute: number;
  kb: number;
}

/** One process of one run of a program: the program itself, or one it started. */
interface Life {
  program: string;
  process: string;
  pid: number;
  samples: Sample[];
}

/** The command name and resident size of a process, or nothing once it has ended. */
function residentKb(pid: number): { name: string; kb: number } | undefined {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const kb = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    return kb > 0 ? { name: /Name:\s+(.*)/.exec(status)?.[1] ?? "?", kb } : undefined;
  } catch {
    return undefined;
  }
}

/** The process and all below it. */
function family(pid: number): number[] {
  const parents = new Map<number, number[]>();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(parent, [...(parents.get(parent) ?? []), Number(name)]);
    } catch {
      // It has ended meanwhile.
    }
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(parents.get(all[i]) ?? []));
  return all;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1] ?? 0;
const mb = (kb: number) => `${(kb / 1024).toFixed(0)} MB`;

/** The least-squares growth in MB per minute: a level process stays near zero. */
function mbPerMinute(samples: Sample[]): number {
  const n = samples.length;
  const meanMinute = samples.reduce((sum, s) => sum + s.minute, 0) / n;
  const meanKb = samples.reduce((sum, s) => sum + s.kb, 0) / n;
  let covariance = 0;
  let variance = 0;
  for (const { minute, kb } of samples) {
    covariance += (minute - meanMinute) * (kb - meanKb);
    variance += (minute - meanMinute) ** 2;
  }
  return variance > 0 ? covariance / variance / 1024 : 0;
}

export class Memory {
  /** The programs that run now, by name: their main pid. */
  private readonly current = new Map<string, number>();
  /** Every process seen, in the order first seen. */
  private readonly lives = new Map<number, Life>();
  private readonly started = Date.now();
  private readonly timer: NodeJS.Timeout;
  private readonly csv: string;

  constructor(folder: string) {
    fs.mkdirSync(folder, { recursive: true });
    this.csv = join(folder, "memory.csv");
    fs.writeFileSync(this.csv, "minute,program,process,pid,rss_kb\n");
    this.timer = setInterval(() => this.sample(), EVERY_MS);
  }

  /** From now on `name` is this program. */
  watch(name: string, program: Program): void {
    this.current.set(name, program.process.pid!);
  }

  stop(): void {
    clearInterval(this.timer);
  }

  /** For each process of each run: its memory, and how fast it grew in each half of its life. */
  report(): string {
    const lines = [...this.lives.values()]
      .filter((life) => life.samples.length >= 4)
      .map(({ program, process, pid, samples }) => {
        const first = samples[0].minute;
        const last = samples.at(-1)!.minute;
        const half = samples.length >> 1;
        const quarter = samples.length >> 2;
        const early = median(samples.slice(quarter, 2 * quarter).map((s) => s.kb));
        const late = median(samples.slice(3 * quarter).map((s) => s.kb));
        const kbs = samples.map((s) => s.kb);
        return (
          `${program} ${process} ${pid}, minutes ${first.toFixed(1)} to ${last.toFixed(1)}: ` +
          `${mb(Math.min(...kbs))} to ${mb(Math.max(...kbs))}; ` +
          `second quarter ${mb(early)}, last quarter ${mb(late)}; ` +
          `${mbPerMinute(samples.slice(0, half)).toFixed(2)} MB/min in the first half, ` +
          `${mbPerMinute(samples.slice(half)).toFixed(2)} in the second`
        );
      });
    return `memory (samples in ${this.csv}):\n  ${lines.join("\n  ")}`;
  }

  private sample(): void {
    const minute = (Date.now() - this.started) / 60_000;
    for (const [program, main] of this.current) {
      for (const pid of family(main)) {
        const resident = residentKb(pid);
        if (!resident) continue;
        let life = this.lives.get(pid);
        if (!life) {
          life = { program, process: resident.name, pid, samples: [] };
          this.lives.set(pid, life);
        }
        life.samples.push({ minute, kb: resident.kb });
        fs.appendFileSync(
          this.csv,
          `${minute.toFixed(2)},${program},${resident.name},${pid},${resident.kb}\n`,
        );
      }
    }
  }
}
