import { expect, test } from "vitest";
import { highlightTerms, mentionsPath } from "./highlight-terms";

test.each([
  ["report* path:work\\2024 !old ext:pdf", ["report", "work", "2024"]],
  ['<a|bb> "two words', ["two words", "bb", "a"]],
  ['PATH:"my docs" Content:secret size:>1mb', ["my docs"]],
  ["a?b a C:\\x", ["C:", "a", "b", "x"]],
  ["* !", []],
])("the words to mark for %s", (query, terms) => {
  expect(highlightTerms(query, false)).toEqual(terms);
  expect(highlightTerms(query, true)).toEqual([]);
});

test("paths are marked when the query speaks of them", () => {
  expect(["a\\b", "x Path:y", "nopath:y", "path"].map(mentionsPath)).toEqual([
    true,
    true,
    false,
    false,
  ]);
});
