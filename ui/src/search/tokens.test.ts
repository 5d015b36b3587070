import { expect, test } from "vitest";
import type { Suggestion } from "../backend/types";
import { applySuggestion, replaceToken, type Edit } from "./tokens";

// "^" stands for the cursor.
const edit = (marked: string): Edit => ({
  text: marked.replace("^", ""),
  cursor: marked.indexOf("^"),
});

test.each([
  ["on^e two", "x", "x^ two"],
  ["one two^", "x", "one x ^"],
  ["one^ two", "x", "x^ two"],
  ["one ^ two", "x", "one x^ two"],
  ["a !ex^", "ext:", "a !ext:^"],
  ["!a^", "!ab", "!ab ^"],
  ['a "b c^', "x", "a x ^"],
  ['p:"b^ c" d', "x", "x^ d"],
])("replacing the word in %s by %s gives %s", (before, insert, after) => {
  const { text, cursor } = edit(before);
  expect(replaceToken(text, cursor, insert)).toEqual(edit(after));
});

test("a suggestion's range is used only on the text it was made for", () => {
  const name: Suggestion = { label: "", insert: "report", kind: "name", start: 2, end: 4 };
  expect(applySuggestion(edit("a re^"), name, "a re")).toEqual(edit("a report^"));
  expect(applySuggestion(edit("a b rep^"), name, "a re")).toEqual(edit("a b report ^"));
  expect(applySuggestion(edit("a b rep^"), { ...name, kind: "history" }, "a re")).toEqual(
    edit("report^"),
  );
});
