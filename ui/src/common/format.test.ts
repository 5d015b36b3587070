import { beforeEach, expect, test } from "vitest";
import { setLanguage } from "../i18n/i18n";
import { category, typeLabel } from "./categories";
import { formatDate, formatPercent, formatSize } from "./format";

beforeEach(() => setLanguage("en"));

test.each([
  [-1, "0 B"],
  [NaN, "0 B"],
  [1023, "1,023 B"],
  [1024, "1.0 KB"],
  [10_199, "10.0 KB"],
  [10_240, "10 KB"],
  [1023.4 * 1024, "1,023 KB"],
  [1023.6 * 1024, "1.0 MB"],
  [1_048_575, "1.0 MB"],
  [2 ** 60, "1,024 PB"],
])("%d bytes are %s", (bytes, text) => {
  expect(formatSize(bytes)).toBe(text);
});

test.each([
  [1, 10_000, "<0.1%"],
  [0, 100, "0.0%"],
  [7, 0, "0%"],
  [99, 1000, "9.9%"],
  [1, 3, "33%"],
])("%d of %d is %s", (part, total, text) => {
  expect(formatPercent(part, total)).toBe(text);
});

test("numbers follow the language and dates do not", () => {
  const time = new Date(2024, 2, 5, 14, 7).getTime();
  expect([formatSize(1536), formatDate(time)]).toEqual(["1.5 KB", "2024-03-05 14:07"]);
  setLanguage("lt");
  expect([formatSize(1536), formatDate(time)]).toEqual(["1,5 KB", "2024-03-05 14:07"]);
  expect([0, undefined, NaN, 1e20].map(formatDate)).toEqual(["", "", "", ""]);
});

test("a file's category and type come from its extension, a folder's never", () => {
  const extensions = ["TS", "gz", "json", "xml", "", "constructor"];
  expect(extensions.map((ext) => category(ext, false))).toEqual([
    "code",
    "archive",
    "code",
    "code",
    "other",
    "other",
  ]);
  expect(category("jpg", true)).toBe("folder");
  expect([typeLabel("gz", false), typeLabel("", false), typeLabel("", true)]).toEqual([
    "GZ",
    "File",
    "Folder",
  ]);
});
