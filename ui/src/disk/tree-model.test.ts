import { expect, test } from "vitest";
import { isEntryRow, TreeModel } from "./tree-model";

test("an open folder shows its first thousand children and a row for the rest", async () => {
  const entry = (name: string, isDir: boolean) => ({
    id: 1,
    name,
    isDir,
    size: 1,
    files: 1,
    ext: "",
  });
  const big = { ...entry("big", true), path: "D:\\big" };
  const files = Array.from({ length: 2500 }, (_, i) => entry(`f${i}`, false));
  const model = new TreeModel(
    { ...entry("D:", true), path: "D:\\" },
    [big, entry("z", false)],
    async () => files,
  );
  await model.open(big);
  const rows = model.rows();
  expect(rows.slice(1001)).toMatchObject([
    { path: "D:\\big\\f999", level: 3, parentRow: 1, hasChildren: false },
    { more: 1500, level: 3 },
    { path: "D:\\z", level: 2, parentRow: 0 },
  ]);
  model.close(big);
  expect(
    model
      .rows()
      .filter(isEntryRow)
      .map((row) => row.name),
  ).toEqual(["D:", "big", "z"]);
});
