import { expect, test } from "vitest";
import { setLanguage } from "../i18n/i18n";
import { chipText, chipTooltip, contentLine, downloadSize } from "./status-texts";

setLanguage("en");

test("a scanning volume shows its percentage or, without one, what it has seen", () => {
  const volume = { root: "C:\\", kind: "walk", state: "scanning", entries: 1, scanned: 1234 };
  expect([0.426, 7, 0.004, null].map((progress) => chipText({ ...volume, progress }))).toEqual([
    "C: 43%",
    "C: 100%",
    "C: 1,234",
    "C: 1,234",
  ]);
  expect(chipText({ ...volume, state: "watching" })).toBe("C:");
  expect(chipTooltip({ ...volume, state: "watching" })).toBe("C:\\ · live · 1 entry");
  expect(chipTooltip({ ...volume, state: "paused" })).toBe(
    "C:\\ · paused while the drive is being removed · 1 entry",
  );
  setLanguage("lt");
  expect(chipTooltip({ ...volume, state: "paused" })).toContain("pristabdyta, kol diskas išimamas");
  setLanguage("en");
  expect(chipTooltip({ ...volume, state: "odd", error: "denied" })).toBe(
    "C:\\ · odd · 1 entry · denied",
  );
});

test("the content line shows progress, then the number of documents, or nothing", () => {
  const content = {
    enabled: true,
    running: true,
    done: 5,
    queued: 4200,
    failed: 2,
    docs: 3,
    current: "",
  };
  const changes = [{}, { failed: 0 }, { running: false }, { running: false, docs: 0 }];
  expect(changes.map((change) => contentLine({ ...content, ...change }))).toEqual([
    "Content 5 / 4,200 · 2 failed",
    "Content 5 / 4,200",
    "Content: 3 docs",
    "",
  ]);
});

test("a download is at least a kilobyte", () => {
  expect([500, 300_000, 1_048_576].map(downloadSize)).toEqual(["1 KB", "293 KB", "1.0 MB"]);
});
