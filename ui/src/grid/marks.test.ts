import { expect, test } from "vitest";
import { matchRanges } from "./marks";

test.each([
  ["abc", ["ab", "bc"], false, "[abc]"],
  ["aaa", ["aa"], false, "[aa]a"],
  ["Report-report", ["report", "po"], false, "[Report]-[report]"],
  ["Report-report", ["Rep"], true, "[Rep]ort-report"],
  ["ŠŪKIS", ["šū", "kis"], false, "[ŠŪKIS]"],
  ["İİ plan", ["plan", "İ"], false, "İİ [plan]"],
])("%s with %j, match case %s", (text, terms, matchCase, marked) => {
  const bracketed = matchRanges(text, terms, matchCase).reduceRight(
    (result, [start, end]) =>
      `${result.slice(0, start)}[${result.slice(start, end)}]${result.slice(end)}`,
    text,
  );
  expect(bracketed).toBe(marked);
});
