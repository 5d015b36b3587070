// Releases of the headless host, packed and signed by scripts/make-release.py as ./dev package packs
// the program, an installed copy unpacked from one, and feeds that offer them: a folder, and a web
// server on loopback with a certificate of its own.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import * as fs from "node:fs";
import type { ServerResponse } from "node:http";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { binFolder, onWindows } from "./build";
import type { Machine } from "./machine";

const ROOT = fileURLToPath(new URL("../..", import.meta.url));
const SYSTEM = onWindows ? "windows" : "linux";
/** The file of a built program: "duvoro-headless", or the program itself, "krv-duvoro". */
export const fileOf = (program: string) => (onWindows ? `${program}.exe` : program);

/** The version that the programs were built as, which they print. */
export const PROGRAM_VERSION = /project\(\w+ VERSION ([\d.]+)/.exec(
  fs.readFileSync(join(ROOT, "CMakeLists.txt"), "utf8"),
)![1];

/** What a feed says of its release. */
export interface FeedEntry {
  version: string;
  system: string;
  file: string;
  size: number;
  sha256: string;
  signature: string;
  notes: string;
}

/** A new private key of the machine's own, which no program trusts: the file's real path. */
export function strangersKey(machine: Machine): string {
  const key = join(machine.folder, "stranger.pem");
  execFileSync("openssl", ["genpkey", "-algorithm", "ed25519", "-out", key]);
  return key;
}

/** A folder of the machine that is a feed. */
export class Feed {
  constructor(
    readonly machine: Machine,
    /** Its Windows path. */
    readonly folder: string,
    /** The built program that its releases hold. */
    readonly program = "duvoro-headless",
  ) {}

  /**
   * Packs the host as `version`, with a file that only this release has and one that each release
   * has its own content of, and lists it alone. It is signed with the key that ./dev package takes,
   * or with the one in the file `signingKey`.
   */
  publish(version: string, signingKey?: string): FeedEntry {
    const made = join(this.machine.folder, `release-${version}`);
    fs.mkdirSync(made, { recursive: true });
    const news = join(made, `news-${version}.txt`);
    const changes = join(made, "changes.txt");
    fs.writeFileSync(news, `what is new in ${version}`);
    fs.writeFileSync(changes, version);
    const program = join(binFolder, fileOf(this.program));
    const folder = this.machine.native(this.folder);
    execFileSync(
      "python3",
      [
        join(ROOT, "scripts/make-release.py"),
        ...[
          SYSTEM,
          version,
          program,
          folder,
          news,
          changes,
          "--program-name",
          fileOf(this.program),
        ],
      ],
      { env: signingKey ? { ...process.env, DUVORO_SIGNING_KEY: signingKey } : process.env },
    );
    return this.entries()[0];
  }

  entries(): FeedEntry[] {
    return JSON.parse(
      fs.readFileSync(join(this.machine.native(this.folder), "releases.json"), "utf8"),
    ).releases;
  }

  list(entries: Partial<FeedEntry>[]): void {
    this.write("releases.json", JSON.stringify({ releases: entries }));
  }

  /** The real path of a file of the feed. */
  native(name: string): string {
    return join(this.machine.native(this.folder), name);
  }

  write(name: string, content: string | Uint8Array): void {
    fs.writeFileSync(this.native(name), content);
  }

  /**
   * Changes the package and lists it with its new size and digest, as a dishonest feed would; with
   * the signature of the key that ./dev package takes when `signed`, as a careless maker would.
   */
  alterPackage(change: (path: string) => void, signed = false): void {
    const [entry] = this.entries();
    const path = this.native(entry.file);
    change(path);
    const bytes = fs.readFileSync(path);
    const sha256 = createHash("sha256").update(bytes).digest("hex");
    const signature = signed
      ? execFileSync("python3", [join(ROOT, "scripts/release_key.py"), "sign", path], {
          encoding: "utf8",
        }).trim()
      : entry.signature;
    this.list([{ ...entry, size: bytes.length, sha256, signature }]);
  }
}

/** A copy unpacked from a package, as a user installs one. */
export class Copy {
  constructor(
    readonly machine: Machine,
    /** Its folder's Windows path. */
    readonly folder: string,
    /** Its program's Windows path. */
    readonly program: string,
  ) {}

  /** Unpacks the package that `entry` of `feed` names. */
  static unpack(feed: Feed, entry: FeedEntry, folder: string): Copy {
    const target = feed.machine.native(folder);
    fs.mkdirSync(target, { recursive: true });
    execFileSync("unzip", ["-q", feed.native(entry.file), "-d", target]);
    return new Copy(feed.machine, folder, `${folder}\\${fileOf(feed.program)}`);
  }

  /** Its manifest's version; none for the moment in which an update swaps the manifest. */
  version(): string | undefined {
    let text: string;
    try {
      text = this.machine.read(`${this.folder}\\release.json`);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
      throw error;
    }
    return JSON.parse(text).version;
  }

  has(name: string): boolean {
    return this.machine.exists(`${this.folder}\\${name}`);
  }

  /**
   * The digest of every file of the copy and "folder" for each folder, by path; with the updater's
   * own folder only when `all`.
   */
  files(all = false): Record<string, string> {
    const files: Record<string, string> = {};
    for (const path of this.machine.list(this.folder)) {
      if (!all && path.includes("\\.update")) continue;
      const native = this.machine.native(path);
      files[path] = fs.lstatSync(native).isDirectory()
        ? "folder"
        : createHash("sha256").update(fs.readFileSync(native)).digest("hex");
    }
    return files;
  }
}

/** The ids of the machine's running processes whose command lines hold `word`. */
export function processesWith(machine: Machine, word: string): number[] {
  const holds = (id: string, file: string, text: string) => {
    try {
      return fs.readFileSync(`/proc/${id}/${file}`, "utf8").includes(text);
    } catch {
      return false;
    }
  };
  return fs
    .readdirSync("/proc")
    .filter(
      (id) =>
        /^\d+$/.test(id) && holds(id, "cmdline", word) && holds(id, "environ", machine.folder),
    )
    .map(Number);
}

/** A web server on loopback that serves a feed's folder over HTTPS, unless a test says otherwise. */
export class FeedServer {
  /** The server's certificate, which a client trusts only when told to. */
  readonly certificate: string;
  /** Answers the requests for packages, when a test wants them answered otherwise. */
  answerPackage?: (response: ServerResponse) => void;
  private readonly server: Server;

  private constructor(
    readonly feed: Feed,
    folder: string,
  ) {
    const key = join(folder, "key.pem");
    this.certificate = join(folder, "certificate.pem");
    execFileSync(
      "openssl",
      [
        ...[
          "req",
          "-x509",
          "-newkey",
          "rsa:2048",
          "-nodes",
          "-days",
          "2",
          "-subj",
          "/CN=localhost",
        ],
        ...["-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
        ...["-keyout", key, "-out", this.certificate],
      ],
      { stdio: "ignore" },
    );
    this.server = createServer(
      { key: fs.readFileSync(key), cert: fs.readFileSync(this.certificate) },
      (request, response) => {
        const path = decodeURIComponent(new URL(request.url!, "https://localhost").pathname);
        if (this.answerPackage && path.endsWith(".zip")) return this.answerPackage(response);
        const file = feed.native(path.replace(/^\/feed\//, ""));
        if (!path.startsWith("/feed/") || !fs.existsSync(file)) {
          response.writeHead(404).end();
        } else {
          response.writeHead(200, { "Content-Length": fs.statSync(file).size });
          fs.createReadStream(file).pipe(response);
        }
      },
    );
  }

  static async start(feed: Feed): Promise<FeedServer> {
    const server = new FeedServer(feed, feed.machine.folder);
    await new Promise<void>((resolve) => server.server.listen(0, "127.0.0.1", resolve));
    return server;
  }

  /** The feed's web address. */
  get url(): string {
    return `https://localhost:${(this.server.address() as AddressInfo).port}/feed`;
  }

  stop(): Promise<void> {
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}
