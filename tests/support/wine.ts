// A Wine prefix of one test's own, with its own server: its drives, windows, mutexes and clipboard
// are apart from every other test's. It borrows the Windows folder of the prefix that ./dev made,
// so it costs three small files and a second to start.

import { spawn, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { once } from "node:events";
import * as fs from "node:fs";
import { join } from "node:path";
import { binFolder, devVariable } from "./build";

const BIN_SHARE = "\\\\dev\\bin";

export class WinePrefix {
  /** Wine's table of drives (`d:`), raw devices (`d::`) and shares (`unc`). */
  readonly devices: string;
  private started?: Promise<void>;

  /** `folder` must not exist yet. Drive C and the shares are the given folders. */
  constructor(
    readonly folder: string,
    driveC: string,
    shares: string,
  ) {
    const template = devVariable("WINEPREFIX");
    this.devices = join(folder, "dosdevices");
    fs.mkdirSync(this.devices, { recursive: true });
    for (const name of ["system.reg", "user.reg", "userdef.reg"]) {
      fs.copyFileSync(join(template, name), join(folder, name));
    }
    fs.writeFileSync(join(folder, ".update-timestamp"), "disable\n");
    fs.symlinkSync(join(template, "drive_c/windows"), join(driveC, "windows"));
    fs.symlinkSync(driveC, join(folder, "drive_c"));
    fs.symlinkSync(shares, join(this.devices, "unc"));
    fs.mkdirSync(join(shares, "dev"));
    fs.symlinkSync(binFolder, join(shares, "dev/bin"));
  }

  /** Wine learns drive letters and their kinds as it starts; later they can only go and return. */
  addDrive(letter: string, target: string, removable: boolean): void {
    const name = `${letter.toLowerCase()}:`;
    fs.rmSync(join(this.devices, name), { force: true });
    fs.symlinkSync(target, join(this.devices, name));
    if (removable && !this.started) {
      const entry = `\n[Software\\\\Wine\\\\Drives]\n"${name}"="floppy"\n`;
      fs.appendFileSync(join(this.folder, "system.reg"), entry);
    }
  }

  /** Lets the certificate in a PEM file vouch for servers, as an authority that the user trusts. */
  trust(certificate: string): void {
    if (this.started) throw new Error("Wine reads the trusted certificates only as it starts");
    const der = Buffer.from(
      fs.readFileSync(certificate, "utf8").replace(/-----[^-]+-----|\s/g, ""),
      "base64",
    );
    const thumbprint = createHash("sha1").update(der).digest("hex").toUpperCase();
    // The store's own form: the certificate as its property 32, with encoding 1 and its length.
    const header = Buffer.alloc(12);
    header.writeUInt32LE(32, 0);
    header.writeUInt32LE(1, 4);
    header.writeUInt32LE(der.length, 8);
    const blob = [...Buffer.concat([header, der])].map((byte) =>
      byte.toString(16).padStart(2, "0"),
    );
    const key = `Software\\\\Microsoft\\\\SystemCertificates\\\\Root\\\\Certificates\\\\${thumbprint}`;
    fs.appendFileSync(join(this.folder, "user.reg"), `\n[${key}]\n"Blob"=hex:${blob.join(",")}\n`);
  }

  removeDrive(letter: string): void {
    fs.rmSync(join(this.devices, `${letter.toLowerCase()}:`));
  }

  /** The Windows path of a built program. */
  programPath(name: string): string {
    return `${BIN_SHARE}\\${name}.exe`;
  }

  /** Starts Wine's background programs, so that they do not inherit a test's output pipes. */
  start(env: NodeJS.ProcessEnv): Promise<void> {
    this.started ??= (async () => {
      const options = { env, stdio: "ignore", cwd: join(this.folder, "drive_c") } as const;
      await once(spawn("wineserver", ["-p"], options), "exit");
      await once(spawn("wine", ["cmd", "/c", "exit"], options), "exit");
      // The desktop's process starts with the first window, which rundll32 makes before its call.
      await once(spawn("wine", ["rundll32", "user32.dll,MessageBeep"], options), "exit");
    })();
    return this.started;
  }

  /** Ends every program of this prefix. */
  async stop(env: NodeJS.ProcessEnv): Promise<void> {
    if (!this.started) return;
    await this.started;
    await once(spawn("wineserver", ["-k"], { env, stdio: "ignore" }), "exit");
    spawnSync("wineserver", ["-w"], { env, stdio: "ignore" });
  }
}
