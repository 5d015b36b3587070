// A drive of a test machine that is a real NTFS volume: an image made by mkntfs, mounted through
// ntfs-3g for the test to change, with a change journal that the test writes as Windows would.
// Under Wine the image is only the drive's raw device, beside an ordinary folder, and Wine has
// no journal.

import { execFileSync, spawnSync } from "node:child_process";
import * as fs from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Machine } from "./machine";

const SCRIPT = () => fileURLToPath(new URL("ntfs_image.py", import.meta.url));
const CANNOT_MOUNT = 77;
const ROOT_RECORD = 5n;
const DIRECTORY = 0x10;
const ARCHIVE = 0x20;
const FILE_TIME_OF_UNIX_EPOCH = 116_444_736_000_000_000n;

/** Reasons of journal records. */
export const Reason = {
  DataExtend: 0x2,
  FileCreate: 0x100,
  FileDelete: 0x200,
  RenameOldName: 0x1000,
  RenameNewName: 0x2000,
  Close: 0x8000_0000,
} as const;

export class NtfsDrive {
  readonly image: string;
  readonly mount: string;
  private mounted = false;

  /** Undefined where this machine cannot mount an image, or on Windows. */
  static create(machine: Machine, letter: string): NtfsDrive | undefined {
    if (machine.wine) return undefined;
    const drive = new NtfsDrive(machine, letter);
    execFileSync("python3", [SCRIPT(), "create", drive.image, "--mib", "32"]);
    const mounted = spawnSync("python3", [SCRIPT(), "mount", drive.image, drive.mount]);
    if (mounted.status === CANNOT_MOUNT) return undefined;
    if (mounted.status !== 0) throw new Error(`cannot mount: ${mounted.stderr}`);
    drive.mounted = true;
    machine.addDrive(letter, { target: drive.mount });
    fs.symlinkSync(drive.image, `${machine.native(`${letter}:`)}.ntfs`);
    fs.writeFileSync(drive.journal, "");
    return drive;
  }

  private constructor(
    readonly machine: Machine,
    readonly letter: string,
  ) {
    this.image = join(machine.folder, `${letter}.img`);
    this.mount = join(machine.folder, `ntfs-${letter}`);
  }

  /** The journal file of the Linux layer. */
  get journal(): string {
    return `${this.machine.native(`${this.letter}:`)}.usn`;
  }

  /** Writes a file and tells the journal, when `journaled`. */
  write(path: string, content = "", journaled = true): void {
    const existed = this.machine.exists(path);
    this.machine.write(path, content);
    if (journaled) this.record(path, existed ? Reason.DataExtend : Reason.FileCreate);
  }

  rename(from: string, to: string): void {
    this.record(from, Reason.RenameOldName);
    this.machine.rename(from, to);
    this.record(to, Reason.RenameNewName);
  }

  remove(path: string): void {
    this.record(path, Reason.FileDelete);
    this.machine.remove(path);
  }

  /** A new, empty journal, with a new id. */
  recreateJournal(): void {
    fs.rmSync(this.journal);
    fs.writeFileSync(this.journal, "");
  }

  /** The raw device now reads as anything but a volume. */
  breakDevice(): void {
    const broken = join(this.machine.folder, `${this.letter}.broken`);
    fs.writeFileSync(broken, Buffer.alloc(1 << 20));
    const device = `${this.machine.native(`${this.letter}:`)}.ntfs`;
    fs.rmSync(device);
    fs.symlinkSync(broken, device);
  }

  unmount(): void {
    if (!this.mounted) return;
    this.mounted = false;
    execFileSync("python3", [SCRIPT(), "unmount", this.mount]);
  }

  /** Appends a version 2 record for `path`; its number is its place in the file. */
  private record(path: string, reasons: number): void {
    const native = this.machine.native(path);
    const status = fs.statSync(native);
    const parent = fs.statSync(join(native, ".."));
    const name = Buffer.from(path.slice(path.lastIndexOf("\\") + 1), "utf16le");
    const length = Math.ceil((60 + name.length) / 8) * 8;
    const bytes = Buffer.alloc(length);
    bytes.writeUInt32LE(length, 0);
    bytes.writeUInt16LE(2, 4);
    bytes.writeBigUInt64LE(this.reference(native, status.ino), 8);
    bytes.writeBigUInt64LE(this.reference(join(native, ".."), parent.ino), 16);
    bytes.writeBigInt64LE(BigInt(Date.now()) * 10_000n + FILE_TIME_OF_UNIX_EPOCH, 32);
    bytes.writeUInt32LE(reasons >>> 0, 40);
    bytes.writeUInt32LE(status.isDirectory() ? DIRECTORY : ARCHIVE, 52);
    bytes.writeUInt16LE(name.length, 56);
    bytes.writeUInt16LE(60, 58);
    name.copy(bytes, 60);
    fs.appendFileSync(this.journal, bytes);
  }

  /** The inodes of an ntfs-3g mount are the record numbers, but its root is the mount point. */
  private reference(native: string, inode: number): bigint {
    return fs.realpathSync(native) === fs.realpathSync(this.mount) ? ROOT_RECORD : BigInt(inode);
  }
}

/** Mounts a small new volume at a folder of the machine. Gives what unmounts it; undefined where
 *  this machine cannot mount an image. */
export function mountSmallDisk(machine: Machine, path: string, mib: number) {
  const image = join(machine.folder, `small-${Math.random().toString(36).slice(2)}.img`);
  const folder = machine.native(path);
  fs.mkdirSync(folder, { recursive: true });
  execFileSync("python3", [SCRIPT(), "create", image, "--mib", `${mib}`]);
  const mounted = spawnSync("python3", [SCRIPT(), "mount", image, folder]);
  if (mounted.status === CANNOT_MOUNT) return undefined;
  if (mounted.status !== 0) throw new Error(`cannot mount: ${mounted.stderr}`);
  return () => execFileSync("python3", [SCRIPT(), "unmount", folder]);
}

/** Fills the volume that holds `folder` up to its last byte, with one file there. */
export function fillDisk(folder: string): string {
  const filler = join(folder, "filler");
  const chunk = Buffer.alloc(1 << 16, 1);
  for (let size = chunk.length; size >= 1; size = Math.floor(size / 2)) {
    try {
      for (;;) fs.appendFileSync(filler, chunk.subarray(0, size));
    } catch {
      // Full for pieces of this size; smaller ones may still fit.
    }
  }
  return filler;
}
