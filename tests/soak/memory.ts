// The resident memory of the programs of a trial, sampled every few seconds: of the program itself
// and of it with the processes it started (the window's web content runs in processes of its own).

import * as fs from "node:fs";
import { join } from "node:path";
import type { Program } from "../support/program";

const EVERY_MS = 10_000;

interface Sample {
  minute: number;
  kb: number;
  treeKb: number;
}

interface Life {
  name: string;
  pid: number;
  samples: Sample[];
}

function residentKb(pid: number): number {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
  } catch {
    return 0;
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

export class Memory {
  private readonly lives: Life[] = [];
  private readonly current = new Map<string, Life>();
  private readonly started = Date.now();
  private readonly timer: NodeJS.Timeout;
  private readonly csv: string;

  constructor(folder: string) {
    fs.mkdirSync(folder, { recursive: true });
    this.csv = join(folder, "memory.csv");
    fs.writeFileSync(this.csv, "minute,program,pid,rss_kb,with_children_kb\n");
    this.timer = setInterval(() => this.sample(), EVERY_MS);
  }

  /** From now on `name` is this program. */
  watch(name: string, program: Program): void {
    const life = { name, pid: program.process.pid!, samples: [] };
    this.lives.push(life);
    this.current.set(name, life);
  }

  stop(): void {
    clearInterval(this.timer);
  }

  /** For each run of each program: its memory over the run, and how much the second half grew. */
  report(): string {
    const lines = this.lives
      .filter((life) => life.samples.length >= 4)
      .map(({ name, pid, samples }) => {
        const first = samples[0].minute;
        const last = samples.at(-1)!.minute;
        const quarter = Math.floor(samples.length / 4);
        const early = median(samples.slice(quarter, 2 * quarter).map((s) => s.kb));
        const late = median(samples.slice(3 * quarter).map((s) => s.kb));
        const trees = samples.map((s) => s.treeKb);
        return (
          `${name} ${pid}, minutes ${first.toFixed(1)} to ${last.toFixed(1)}: ` +
          `${mb(Math.min(...samples.map((s) => s.kb)))} to ${mb(Math.max(...samples.map((s) => s.kb)))}; ` +
          `second quarter ${mb(early)}, last quarter ${mb(late)} ` +
          `(${(((late - early) / early) * 100).toFixed(1)} %); ` +
          `with its children at most ${mb(Math.max(...trees))}`
        );
      });
    return `memory (samples in ${this.csv}):\n  ${lines.join("\n  ")}`;
  }

  private sample(): void {
    const minute = (Date.now() - this.started) / 60_000;
    for (const life of this.current.values()) {
      const kb = residentKb(life.pid);
      if (kb === 0) continue;
      const treeKb = family(life.pid).reduce((sum, pid) => sum + residentKb(pid), 0);
      life.samples.push({ minute, kb, treeKb });
      fs.appendFileSync(
        this.csv,
        `${minute.toFixed(2)},${life.name},${life.pid},${kb},${treeKb}\n`,
      );
    }
  }
}
