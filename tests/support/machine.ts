// A temporary Windows machine for the programs of either build: drives, shares and a user profile,
// all in one folder. Tests name its files by their Windows paths.
//
// It starts with drive C, which holds the profile and is not indexed (under Wine it also holds
// Windows), and with the update check off.

import * as fs from "node:fs";
import { tmpdir, userInfo } from "node:os";
import { dirname, join } from "node:path";
import type { ContentSettings, Settings, SmbShare } from "../../ui/src/backend/types";
import { binFolder, onWindows } from "./build";
import { Program } from "./program";
import { WinePrefix } from "./wine";

/** What settings.json may hold: every key is optional. */
export type SettingsFile = Partial<Omit<Settings, "content" | "smb">> & {
  content?: Partial<ContentSettings>;
  smb?: Partial<SmbShare>[];
};

/** File contents by path; a path that ends in a backslash is a folder. */
export type Files = Record<string, string | Uint8Array>;

const PROFILE = `C:\\users\\${userInfo().username}`;

export class Machine {
  /** The real folder behind everything; tests may keep files of their own in it. */
  readonly folder = fs.realpathSync(fs.mkdtempSync(join(tmpdir(), "duvoro-")));
  /** The drives and shares, laid out as KRVDUVORO_MOUNTS wants them. */
  readonly mounts = join(this.folder, "mounts");
  readonly dataFolder = `${PROFILE}\\AppData\\Local\\KRVDuvoro\\data`;
  readonly settingsFolder = `${PROFILE}\\AppData\\Roaming\\KRVDuvoro`;
  /** Only for the Windows build. */
  readonly wine?: WinePrefix;
  /** The environment of the programs started from now on. */
  readonly env: NodeJS.ProcessEnv = { ...process.env };
  private readonly programs: Program[] = [];

  constructor() {
    fs.mkdirSync(join(this.mounts, "unc"), { recursive: true });
    for (const name of ["AppData\\Local", "AppData\\Roaming", "Temp"]) {
      this.mkdir(`${PROFILE}\\${name}`);
    }
    if (onWindows) {
      const prefix = join(this.folder, "wine");
      this.wine = new WinePrefix(prefix, this.native("C:\\"), join(this.mounts, "unc"));
      this.wine.addDrive("C", this.native("C:\\"), false);
      this.env.WINEPREFIX = prefix;
    } else {
      this.env.KRVDUVORO_MOUNTS = this.mounts;
      this.env.LOCALAPPDATA = `${PROFILE}\\AppData\\Local`;
      this.env.APPDATA = `${PROFILE}\\AppData\\Roaming`;
    }
    this.writeSettings({});
  }

  /** The real path behind `D:\a\b` or `\\server\share\a`. */
  native(path: string): string {
    const rest = path.startsWith("\\\\") ? `unc\\${path.slice(2)}` : path.replace(/^(.):/, "$1\\");
    return join(this.mounts, ...rest.split("\\"));
  }

  /** Plugs a drive in: an empty one, or the real folder `target`. */
  addDrive(letter: string, options: { removable?: boolean; target?: string } = {}): void {
    const root = this.native(`${letter}:`);
    const target = options.target ?? join(this.folder, `disk-${letter}`);
    fs.mkdirSync(target, { recursive: true });
    if (options.removable) fs.writeFileSync(`${root}.removable`, "");
    fs.symlinkSync(target, root);
    this.wine?.addDrive(letter, target, options.removable ?? false);
  }

  /** Unplugs a drive. `addDrive` brings it back with its files. */
  removeDrive(letter: string): void {
    fs.unlinkSync(this.native(`${letter}:`));
    this.wine?.removeDrive(letter);
  }

  /** Creates a folder and those above it; also how a share `\\server\share` comes to exist. */
  mkdir(path: string): void {
    fs.mkdirSync(this.native(path), { recursive: true });
  }

  /** Writes a file, creating the folders above it. */
  write(path: string, content: string | Uint8Array = ""): void {
    fs.mkdirSync(dirname(this.native(path)), { recursive: true });
    fs.writeFileSync(this.native(path), content);
  }

  writeAll(files: Files): void {
    for (const [path, content] of Object.entries(files)) {
      if (path.endsWith("\\")) this.mkdir(path);
      else this.write(path, content);
    }
  }

  read(path: string): string {
    return fs.readFileSync(this.native(path), "utf8");
  }

  exists(path: string): boolean {
    return fs.existsSync(this.native(path));
  }

  /** Removes a file, or a folder with all it holds. */
  remove(path: string): void {
    fs.rmSync(this.native(path), { recursive: true });
  }

  rename(from: string, to: string): void {
    fs.renameSync(this.native(from), this.native(to));
  }

  /** The paths of everything below a folder, sorted. */
  list(folder: string): string[] {
    const below = (parent: string): string[] =>
      fs.readdirSync(this.native(parent), { withFileTypes: true }).flatMap((entry) => {
        // A backslash in a Linux name shows as the character that stands for it.
        const path = `${parent}\\${entry.name.replaceAll("\\", "\uF05C")}`;
        return entry.isDirectory() ? [path, ...below(path)] : [path];
      });
    return below(folder.replace(/\\$/, "")).sort();
  }

  /** Replaces settings.json. Drive C and the update check stay off unless `settings` has them. */
  writeSettings(settings: SettingsFile): void {
    const drives = { C: false, ...settings.drives };
    const text = JSON.stringify({ auto_update: false, ...settings, drives });
    this.write(`${this.settingsFolder}\\settings.json`, text);
  }

  readSettings(): Settings {
    return JSON.parse(this.read(`${this.settingsFolder}\\settings.json`));
  }

  /** The text of log.txt; empty before the first start. */
  log(): string {
    const path = `${this.dataFolder}\\log.txt`;
    return this.exists(path) ? this.read(path) : "";
  }

  /** Starts a built program, given by its name, or one of this machine, given by its path. */
  async spawn(program: string, args: string[] = [], env: NodeJS.ProcessEnv = {}): Promise<Program> {
    const isPath = program.includes("\\");
    const options = { cwd: this.native("C:\\"), env: { ...this.env, ...env } };
    await this.wine?.start(this.env);
    const started = this.wine
      ? new Program("wine", [isPath ? program : this.wine.programPath(program), ...args], options)
      : new Program(isPath ? this.native(program) : join(binFolder, program), args, options);
    this.programs.push(started);
    return started;
  }

  async killPrograms(): Promise<void> {
    await Promise.all(this.programs.map((program) => program.kill()));
  }

  /** Ends what still runs and removes the folder. */
  async dispose(): Promise<void> {
    await this.killPrograms();
    await this.wine?.stop(this.env);
    fs.rmSync(this.folder, { recursive: true, force: true, maxRetries: 5 });
  }
}
