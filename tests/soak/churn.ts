// Changes to a real folder as fast as a busy user and a build together make them: files written,
// rewritten, removed and renamed, folders made, moved and removed whole, and now and then a folder
// filled with hundreds of files at once. The files hold words that content search can find.

import * as fs from "node:fs";
import { join, relative, sep } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

/** Words that only the churn writes, so that the disk tells which files content search must find. */
export const WORDS = ["orchard", "lantern", "meadow", "harbor"];
const FILLER = ["stone", "river", "paper", "window", "seven", "quiet", "bridge", "garden"];
/** The extensions that content search reads by default, and some it does not. */
const READ = ["txt", "md", "csv"];
const EXTENSIONS = [...READ, ...READ, "log", "bin", "pdf", "docx"];
const MOST_ENTRIES = 6000;
const DEEPEST = 6;
const TICK_MS = 40;

export class Churn {
  private readonly counts = new Map<string, number>();
  private entries: string[] = [];
  private next = 0;

  /** `folder` is the real folder behind `root` (`D:\`). */
  constructor(
    private readonly folder: string,
    private readonly root: string,
  ) {}

  /** A tree to start from, and a folder that the settings may exclude. */
  seed(): void {
    for (let i = 0; i < 40; i++) this.makeFolder();
    for (let i = 0; i < 1500; i++) this.writeFile();
    for (let i = 0; i < 20; i++) this.writeFile(join(this.folder, "kept"));
    this.refresh();
  }

  /** Changes until `going` says no more; resolves when the last change is on the disk. */
  async run(going: () => boolean): Promise<void> {
    let lastBurst = Date.now();
    let step = 0;
    while (going()) {
      const changes = 1 + Math.floor(Math.random() * 4);
      for (let i = 0; i < changes; i++) this.change();
      if (Date.now() - lastBurst > 20_000) {
        this.burst();
        lastBurst = Date.now();
      }
      if (++step % 50 === 0) this.refresh();
      await sleep(TICK_MS);
    }
  }

  summary(): string {
    const counts = [...this.counts].map(([what, count]) => `${count} ${what}`).join(", ");
    return `${counts}; ${this.entries.length} entries at the end`;
  }

  /** The paths (`D:\a\b.txt`) of the files that content search reads and that hold `word`. */
  filesHolding(word: string): string[] {
    this.refresh();
    return this.entries
      .filter((path) => READ.some((ext) => path.endsWith(`.${ext}`)))
      .filter((path) => {
        try {
          return fs.readFileSync(path, "utf8").split(/\s+/).includes(word);
        } catch {
          return false;
        }
      })
      .map((path) => this.shown(path))
      .sort();
  }

  /** The size on the disk of `D:\a\b.txt`, or -1 when it is gone. */
  sizeOf(shownPath: string): number {
    const real = join(this.folder, ...shownPath.slice(this.root.length).split("\\"));
    try {
      return fs.statSync(real).size;
    } catch {
      return -1;
    }
  }

  /** A file written at the very end, under a name that nothing else has. */
  createLast(): { name: string; path: string } {
    const name = `lastwritten${Date.now()}`;
    fs.writeFileSync(join(this.folder, `${name}.txt`), "the last");
    return { name, path: `${this.root}${name}.txt` };
  }

  private shown(real: string): string {
    return this.root + relative(this.folder, real).split(sep).join("\\");
  }

  private count(what: string): void {
    this.counts.set(what, (this.counts.get(what) ?? 0) + 1);
  }

  private refresh(): void {
    const entries: string[] = [];
    const walk = (folder: string) => {
      for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
        const path = join(folder, entry.name);
        entries.push(path);
        if (entry.isDirectory()) walk(path);
      }
    };
    walk(this.folder);
    this.entries = entries;
  }

  private pick(): string | undefined {
    return this.entries[Math.floor(Math.random() * this.entries.length)];
  }

  private isFolder(path: string): boolean {
    try {
      return fs.statSync(path).isDirectory();
    } catch {
      return false;
    }
  }

  /** A folder to put something in: the root or one not too deep. */
  private someFolder(): string {
    for (let tries = 0; tries < 5; tries++) {
      const path = this.pick();
      if (path && this.isFolder(path) && path.split(sep).length - this.depth0 < DEEPEST) {
        return path;
      }
    }
    return this.folder;
  }

  private get depth0(): number {
    return this.folder.split(sep).length;
  }

  private freshName(): string {
    return `${FILLER[this.next % FILLER.length]}${this.next++}`;
  }

  private text(): string {
    const words = Array.from({ length: 3 + Math.floor(Math.random() * 40) }, () =>
      Math.random() < 0.15
        ? WORDS[Math.floor(Math.random() * WORDS.length)]
        : FILLER[Math.floor(Math.random() * FILLER.length)],
    );
    return `${words.join(" ")}\n`;
  }

  private writeFile(folder = this.someFolder()): void {
    const ext = EXTENSIONS[Math.floor(Math.random() * EXTENSIONS.length)];
    fs.mkdirSync(folder, { recursive: true });
    const path = join(folder, `${this.freshName()}.${ext}`);
    fs.writeFileSync(path, this.text());
    this.entries.push(path);
  }

  private makeFolder(): void {
    const path = join(this.someFolder(), this.freshName());
    fs.mkdirSync(path);
    this.entries.push(path);
  }

  private burst(): void {
    const folder = join(this.someFolder(), `burst${this.next++}`);
    for (let i = 0; i < 300; i++) this.writeFile(folder);
    this.count("bursts of 300 files");
  }

  private change(): void {
    const full = this.entries.length > MOST_ENTRIES;
    const dice = Math.random() * 100;
    const existing = this.pick();
    try {
      if (!existing || (!full && dice < 30)) {
        this.writeFile();
        this.count("files written");
      } else if (!full && dice < 36) {
        this.makeFolder();
        this.count("folders made");
      } else if (dice < 55 || full) {
        // Now and then a whole folder, with all it holds.
        fs.rmSync(existing, { recursive: true });
        this.count("removals");
      } else if (dice < 80) {
        if (this.isFolder(existing)) return;
        if (Math.random() < 0.5) fs.appendFileSync(existing, this.text());
        else fs.writeFileSync(existing, this.text());
        this.count("files rewritten");
      } else {
        const target = join(
          this.someFolder(),
          this.freshName() + (this.isFolder(existing) ? "" : ".txt"),
        );
        if (target.startsWith(existing + sep)) return;
        fs.renameSync(existing, target);
        this.entries.push(target);
        this.count("renames and moves");
      }
    } catch {
      // What the list still held had gone already.
    }
  }
}
