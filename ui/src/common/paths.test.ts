import { expect, test } from "vitest";
import { isSharePath, isWithin, parentPath, pathCrumbs } from "./paths";

test.each([
  ["C:\\", null],
  ["C:", null],
  ["name", null],
  ["\\\\srv\\share\\", null],
  ["C:\\a", "C:\\"],
  ["C:\\a\\b\\", "C:\\a"],
  ["\\\\srv\\share\\a", "\\\\srv\\share"],
])("the parent of %s is %s", (path, parent) => {
  expect(parentPath(path)).toBe(parent);
});

test("crumbs lead from the root down", () => {
  expect(pathCrumbs("c:\\a\\\\b")).toEqual([
    { label: "c:", path: "c:\\" },
    { label: "a", path: "c:\\a" },
    { label: "b", path: "c:\\a\\b" },
  ]);
  expect(pathCrumbs("\\\\srv\\share")).toEqual([
    { label: "\\\\srv\\share", path: "\\\\srv\\share\\" },
  ]);
  expect(pathCrumbs("a\\b")).toEqual([{ label: "a\\b", path: "a\\b" }]);
  expect(pathCrumbs("")).toEqual([]);
});

test("a path is not within a folder whose name merely begins its own", () => {
  expect(isWithin("\\\\SRV\\docs\\a", "\\\\srv\\docs\\")).toBe(true);
  expect(isWithin("\\\\srv\\docs2\\a", "\\\\srv\\docs\\")).toBe(false);
});

test("a share path has a server, a share and no forbidden character", () => {
  const good = ["\\\\srv\\share", " \\\\srv\\my share\\ ", "\\\\srv\\c$\\a\\b"];
  const bad = [
    "",
    "\\\\srv",
    "\\\\srv\\",
    "\\\\ srv\\a",
    "//srv/a",
    "\\\\srv\\c:",
    "\\\\srv\\a\\\\",
  ];
  expect([...good, ...bad].filter(isSharePath)).toEqual(good);
});
