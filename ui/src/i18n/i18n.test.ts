import { readFileSync } from "node:fs";
import { afterEach, expect, test, vi } from "vitest";
import { TEXTS_EN, type TextKey } from "./en";
import { plural, setLanguage, translate } from "./i18n";
import { TEXTS_LT } from "./lt";

afterEach(() => vi.unstubAllGlobals());

test("both languages fill the same placeholders", () => {
  const placeholders = (text: string) => text.match(/\{\w+\}/g)?.sort();
  for (const [key, text] of Object.entries(TEXTS_EN)) {
    expect(placeholders(TEXTS_LT[key as TextKey]), key).toEqual(placeholders(text));
  }
});

test("the markup names only texts that exist", () => {
  const html = readFileSync(new URL("../../index.html", import.meta.url), "utf8");
  const keys = [...html.matchAll(/data-i18n[\w-]*="([^"]*)"/g)].map((match) => match[1]!);
  expect(keys).toContain("q.placeholder");
  expect(keys.filter((key) => !(key in TEXTS_EN))).toEqual([]);
});

test("counts take the plural form and the grouping of the language", () => {
  const files = (...counts: number[]) => counts.map((count) => plural("n.files", count)).join(", ");
  setLanguage("lt");
  expect(files(1, 21, 2, 22, 0, 11, 12)).toBe(
    "1 failas, 21 failas, 2 failai, 22 failai, 0 failų, 11 failų, 12 failų",
  );
  expect(files(1234567, 1.5)).toBe("1\u00a0234\u00a0567 failai, 1,5 failų");
  setLanguage("en");
  expect(files(1, 21, 0, 1234567)).toBe("1 file, 21 files, 0 files, 1,234,567 files");
});

test("values are put in as they are, and what is missing shows", () => {
  setLanguage("en");
  expect(translate("du.selInfo", { path: "C:\\{size}$&", size: "1 B" })).toBe(
    "C:\\{size}$& · 1 B · {pct} of this folder",
  );
  expect(translate("ac.unheardOf" as TextKey)).toBe("ac.unheardOf");
});

test.each([
  ["en", "en"],
  ["EN", "lt"],
  ["en-GB", "lt"],
  [null, "lt"],
])("the stored language %s gives %s", async (stored, expected) => {
  vi.resetModules();
  vi.stubGlobal("localStorage", { getItem: () => stored });
  expect((await import("./i18n")).currentLanguage()).toBe(expected);
});
