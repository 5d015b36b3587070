// An installed copy updating itself with real processes: the program, the updater that it starts,
// and the program started again. The host stands in for the program; packed as a release, it does
// what the program does. The rules in detail are in app/updater/tests/.

import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import type { ServerResponse } from "node:http";
import { describe, expect } from "vitest";
import { ProgramWindow } from "../support/browser";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import {
  Copy,
  Feed,
  FeedServer,
  PROGRAM_VERSION,
  processesWith,
  strangersKey,
} from "../support/releases";
import { test } from "../support/test";
import { until } from "../support/wait";

const INSTALLED = "1.0.0";
const NEWER = "1.1.0";
const NEWEST = "1.2.0";
const COPY_FOLDER = "C:\\Programos\\KRV Duvoro ąžuolas 😀";
const FEED_FOLDER = "C:\\Leidimai šviežiausi";
const ADD_OUTSIDE_MEMBER =
  'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "a").writestr("../outside.txt", "x")';
const NOT_SIGNED = "its signature does not verify with the maker's key";

/** Changes one byte in the middle of a file. */
function changeAByte(path: string): void {
  const bytes = fs.readFileSync(path);
  bytes[bytes.length >> 1] ^= 1;
  fs.writeFileSync(path, bytes);
}

/** A copy of INSTALLED, and a folder feed that offers NEWER, of the host or of `program`. */
function setUp(machine: Machine, program?: string): { copy: Copy; feed: Feed } {
  const feed = new Feed(machine, FEED_FOLDER, program);
  machine.mkdir(FEED_FOLDER);
  const old = feed.publish(INSTALLED);
  const copy = Copy.unpack(feed, old, COPY_FOLDER);
  fs.rmSync(feed.native(old.file));
  feed.publish(NEWER);
  return { copy, feed };
}

/** `--check-update-and-apply`, with the feed at `location`. */
async function updateOnCommandLine(
  machine: Machine,
  copy: Copy,
  location: string,
  env: NodeJS.ProcessEnv = {},
) {
  const program = await machine.spawn(copy.program, ["--check-update-and-apply"], {
    KRVDUVORO_FEED: location,
    ...env,
  });
  const { code, stdout } = await program.exited;
  return { code, lines: stdout.split("\n") };
}

/** Runs the update on the command line and expects it to put NEWER in place. */
async function expectUpdate(
  machine: Machine,
  copy: Copy,
  location: string,
  env: NodeJS.ProcessEnv = {},
): Promise<void> {
  const { code, lines } = await updateOnCommandLine(machine, copy, location, env);
  expect(lines).toEqual([
    `KRV Duvoro ${PROGRAM_VERSION} - feed ${location}`,
    `available: ${NEWER}`,
    ...[0, 25, 50, 75, 100].map((percent) => `download ${percent}%`),
    `applying ${NEWER} after exit`,
    "",
  ]);
  expect(code).toBe(0);
  await updated(copy);
}

/** Runs the update on the command line and expects it to fail with `message`, the copy untouched. */
async function expectRefusal(
  machine: Machine,
  copy: Copy,
  location: string,
  message: string | RegExp,
  env: NodeJS.ProcessEnv = {},
): Promise<void> {
  const before = copy.files(true);
  const { code, lines } = await updateOnCommandLine(machine, copy, location, env);
  expect(lines.at(-2)).toMatch(/^error: /);
  if (typeof message === "string") expect(lines.at(-2)).toContain(message);
  else expect(lines.at(-2)).toMatch(message);
  expect(code).toBe(1);
  expect(copy.files(true)).toEqual(before);
}

/** What the settings and the data folder hold. */
function userFiles(machine: Machine): Record<string, string> {
  const files: Record<string, string> = {};
  for (const folder of [machine.settingsFolder, machine.dataFolder]) {
    if (!machine.exists(folder)) continue;
    for (const path of machine.list(folder)) {
      if (!fs.statSync(machine.native(path)).isDirectory()) files[path] = machine.read(path);
    }
  }
  return files;
}

/**
 * Installs NEWER from the page, with a folder where the new release has a file; and what the copy
 * held before.
 */
async function installPastAnObstacle(
  machine: Machine,
): Promise<{ copy: Copy; host: Headless; before: Record<string, string> }> {
  const { copy } = setUp(machine);
  machine.env.KRVDUVORO_FEED = FEED_FOLDER;
  machine.write(`${COPY_FOLDER}\\news-${NEWER}.txt\\in the way`, "");
  const before = copy.files();
  const host = new Headless(await machine.spawn(copy.program));
  void host.call("apply_update").catch(() => {});
  return { copy, host, before };
}

/** Waits until the updater has put NEWER in place. */
function updated(copy: Copy): Promise<boolean> {
  return until(
    `${NEWER} in ${copy.folder}`,
    () => copy.version() === NEWER && copy.has(`news-${NEWER}.txt`),
  );
}

test("a program that was not unpacked from a package is not an installed copy", async ({
  machine,
}) => {
  machine.env.KRVDUVORO_FEED = "";
  const host = await Headless.start(machine);
  expect(await host.call("check_update")).toEqual({
    available: false,
    current: PROGRAM_VERSION,
    error: "not installed",
  });
  const cli = await machine.spawn("duvoro-headless", ["--check-update-and-apply"]);
  const { code, stdout } = await cli.exited;
  expect(stdout).toMatch(
    /^KRV Duvoro [\d.]+ - feed https:\/\/[\w.-]+\.example\/.*\nerror: not installed\n$/,
  );
  expect(code).toBe(1);
});

test("a copy updates itself from a folder feed on the command line", async ({ machine }) => {
  const { copy } = setUp(machine);
  const before = userFiles(machine);
  await expectUpdate(machine, copy, FEED_FOLDER);

  const again = await updateOnCommandLine(machine, copy, FEED_FOLDER);
  expect(again.lines.slice(1)).toEqual(["up to date", ""]);
  expect(again.code).toBe(0);
  expect(userFiles(machine)).toEqual(before);
});

test("the program itself updates on the command line", async ({ machine }) => {
  const { copy } = setUp(machine, "krv-duvoro");
  await expectUpdate(machine, copy, FEED_FOLDER);
});

test("a copy installs an update from the page, with progress, and starts again", async ({
  machine,
}) => {
  const { copy } = setUp(machine);
  machine.env.KRVDUVORO_FEED = FEED_FOLDER;
  const settings = machine.read(`${machine.settingsFolder}\\settings.json`);
  const host = new Headless(await machine.spawn(copy.program));
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;

  // The check in the settings offers the update in the status bar, which installs it.
  await page.keyboard.press("Control+3");
  await page.click('[data-fk="upd-check"]');
  const notice = page.locator("#update-slot:not([hidden]) .upd");
  await notice.locator(".upd-label", { hasText: `Update ${NEWER} – ` }).waitFor();
  expect(await notice.getAttribute("title")).toMatch(
    new RegExp(`^Version ${NEWER} is available\\.\\n[\\d.]+ [KM]B$`),
  );
  expect(app.callsOf("check_update")).toHaveLength(1);
  await notice.locator(".upd-btn", { hasText: "Install" }).click();
  await host.ended();

  const percents = host.events("update-progress").map(({ percent }) => percent);
  expect(percents[0]).toBe(0);
  expect(percents.at(-1)).toBe(100);
  expect(percents).toEqual([...percents].sort((a, b) => a - b));
  // The page followed to the end, and the program ended without a failure to show.
  await expect
    .poll(() => notice.locator(".upd-progress").evaluate((bar: HTMLProgressElement) => bar.value))
    .toBe(100);
  expect(await notice.locator(".upd-btn").textContent()).toBe("Installing… 100%");
  expect(await notice.locator(".upd-label").textContent()).toBe(`Update ${NEWER} – `);
  expect(app.callsOf("apply_update")).toHaveLength(1);
  expect(app.problems).toEqual([]);
  await app.close();

  await updated(copy);
  await until("the new start", () => machine.log().match(/ starting \(/g)?.length === 2);
  // It cleared away the updater that started it, and the old release.
  expect(copy.has(".update\\staged")).toBe(false);
  expect(copy.has(".update\\replaced")).toBe(false);
  expect(machine.read(`${machine.settingsFolder}\\settings.json`)).toBe(settings);
});

test("an update that cannot be put in place leaves a copy that starts and says why", async ({
  machine,
}) => {
  const { copy, host, before } = await installPastAnObstacle(machine);
  await host.ended();

  await until("the new start", () => machine.log().includes("the last update failed"));
  expect(machine.log()).toMatch(/the last update failed: cannot replace news-1\.1\.0\.txt/);
  // Every file that was moved is back.
  expect(copy.files()).toEqual(before);

  machine.remove(`${COPY_FOLDER}\\news-${NEWER}.txt`);
  await expectUpdate(machine, copy, FEED_FOLDER);
});

test("an updater killed in the middle leaves a copy that starts and updates later", async ({
  machine,
}) => {
  // The updater tries a few seconds to replace what stands in the way: it is killed meanwhile,
  // with the file before it replaced and the program not yet.
  const { copy, host, before } = await installPastAnObstacle(machine);
  // Under Wine the host's output ends only with the updater, which inherits it.
  // Between its move aside and the new one's move in, the file is not there.
  await until("the swap begun", () => {
    try {
      return machine.read(`${COPY_FOLDER}\\changes.txt`) === NEWER;
    } catch {
      return false;
    }
  });
  const [updater] = processesWith(machine, "--apply-update-after");
  expect(updater).toBeDefined();
  process.kill(updater, "SIGKILL");
  await until(
    "the updater's end",
    () => processesWith(machine, "--apply-update-after").length === 0,
  );
  await host.ended();

  // Part of the new release, under the old manifest, which the copy's next start puts back as it
  // was; then it finds the release again and takes it.
  expect(copy.version()).toBe(INSTALLED);
  expect(copy.files()).not.toEqual(before);
  const next = new Headless(await machine.spawn(copy.program));
  await next.status();
  await next.close();
  expect(copy.files()).toEqual(before);
  machine.remove(`${COPY_FOLDER}\\news-${NEWER}.txt`);
  await expectUpdate(machine, copy, FEED_FOLDER);
});

test("a release that an earlier check found is not installed over a newer one", async ({
  machine,
}) => {
  // The window finds NEWER; meanwhile the command line installs a release newer still, and then
  // the feed fails.
  const { copy, feed } = setUp(machine);
  machine.env.KRVDUVORO_FEED = FEED_FOLDER;
  const host = new Headless(await machine.spawn(copy.program));
  expect(await host.call("check_update")).toMatchObject({ available: true, version: NEWER });
  feed.publish(NEWEST);
  const cli = await updateOnCommandLine(machine, copy, FEED_FOLDER);
  expect(cli.lines.at(-2)).toBe(`applying ${NEWEST} after exit`);
  await until(`${NEWEST} in ${copy.folder}`, () => copy.version() === NEWEST);
  await until(
    "the updater's end",
    () => processesWith(machine, "--apply-update-after").length === 0,
  );
  feed.write("releases.json", "<html>");

  const before = copy.files(true);
  await expect(host.call("apply_update")).rejects.toThrow("the feed is malformed");
  expect(copy.files(true)).toEqual(before);
  expect(copy.version()).toBe(NEWEST);
});

describe("nothing is replaced unless it is the maker's release that the feed describes", () => {
  // Whoever writes the feed can list any package with its true size and SHA-256.
  const refusals: [string, string | RegExp, (feed: Feed) => void][] = [
    [
      "a changed package",
      "its SHA-256 does not match the feed",
      (feed) => changeAByte(feed.native(feed.entries()[0].file)),
    ],
    ["a package changed after it was signed", NOT_SIGNED, (feed) => feed.alterPackage(changeAByte)],
    [
      "a release signed with another key",
      NOT_SIGNED,
      (feed) => feed.publish(NEWER, strangersKey(feed.machine)),
    ],
    [
      "a forged signature",
      NOT_SIGNED,
      (feed) => feed.list([{ ...feed.entries()[0], signature: "5a".repeat(64) }]),
    ],
    [
      "a release without a signature",
      "the feed gives no signature for it",
      (feed) => feed.list([{ ...feed.entries()[0], signature: undefined }]),
    ],
    [
      "an older release listed as a newer one",
      /it holds \S+ 1\.0\.5 for /,
      (feed) => feed.list([{ ...feed.publish("1.0.5"), version: "1.2.0" }]),
    ],
    [
      "a cut package",
      /it has \d+ bytes, but the feed says \d+/,
      (feed) => {
        const path = feed.native(feed.entries()[0].file);
        fs.truncateSync(path, fs.statSync(path).size - 100);
      },
    ],
    [
      "a member that leaves its folder",
      "unsafe member name ../outside.txt",
      (feed) => {
        feed.alterPackage(
          (path) => execFileSync("python3", ["-c", ADD_OUTSIDE_MEMBER, path]),
          true,
        );
      },
    ],
    [
      "a package name that leaves its folder",
      "`file` is not a plain file name: ..\\x.zip",
      (feed) => feed.list([{ ...feed.entries()[0], file: "..\\x.zip" }]),
    ],
    ["a malformed feed", "the feed is malformed", (feed) => feed.write("releases.json", "<html>")],
  ];
  for (const [what, message, spoil] of refusals) {
    test(`refuses ${what}`, async ({ machine }) => {
      const { copy, feed } = setUp(machine);
      spoil(feed);
      await expectRefusal(machine, copy, FEED_FOLDER, message);
      expect(machine.exists(`${COPY_FOLDER}\\..\\outside.txt`)).toBe(false);
    });
  }

  test("counts an equal or older release as up to date", async ({ machine }) => {
    const { copy, feed } = setUp(machine);
    const [entry] = feed.entries();
    feed.list([
      { ...entry, version: INSTALLED },
      { ...entry, version: "0.9.0" },
    ]);
    const before = copy.files(true);
    const { code, lines } = await updateOnCommandLine(machine, copy, FEED_FOLDER);
    expect(lines.slice(1)).toEqual(["up to date", ""]);
    expect(code).toBe(0);
    expect(copy.files(true)).toEqual(before);
  });
});

describe("over HTTPS on loopback", () => {
  /** The server, and the variables under which the programs trust its certificate if they do. */
  async function serve(
    machine: Machine,
    feed: Feed,
    trusted: boolean,
  ): Promise<{ server: FeedServer; env: NodeJS.ProcessEnv }> {
    const server = await FeedServer.start(feed);
    if (trusted) machine.wine?.trust(server.certificate);
    return { server, env: { SSL_CERT_FILE: trusted ? server.certificate : "" } };
  }

  test("a copy updates itself from a server", async ({ machine }) => {
    const { copy, feed } = setUp(machine);
    const { server, env } = await serve(machine, feed, true);
    await expectUpdate(machine, copy, server.url, env);
    await server.stop();
  });

  test("refuses a release signed with another key", async ({ machine }) => {
    const { copy, feed } = setUp(machine);
    feed.publish(NEWER, strangersKey(machine));
    const { server, env } = await serve(machine, feed, true);
    await expectRefusal(machine, copy, server.url, NOT_SIGNED, env);
    await server.stop();
  });

  // How the server answers the request for the package, if not with it.
  const refusals: [string, string, boolean, ((response: ServerResponse) => void)?][] = [
    ["a certificate that nobody vouches for", "the server's certificate is not trusted", false],
    [
      "a redirect to http",
      "refused a redirect from https to http",
      true,
      (response) => {
        response.writeHead(302, { Location: "http://127.0.0.1:9/feed/package.zip" }).end();
      },
    ],
    [
      "a server that stalls",
      "the server did not answer in time",
      true,
      (response) => {
        response.writeHead(200, { "Content-Length": 1 << 20 });
        response.write("x".repeat(1000));
      },
    ],
  ];
  for (const [what, message, trusted, answer] of refusals) {
    test(`refuses ${what}`, async ({ machine }) => {
      const { copy, feed } = setUp(machine);
      const { server, env } = await serve(machine, feed, trusted);
      server.answerPackage = answer;
      await expectRefusal(machine, copy, server.url, message, env);
      await server.stop();
    });
  }
});
