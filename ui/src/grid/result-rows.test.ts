import { expect, test, vi } from "vitest";
import type { ResultRow } from "../backend/types";
import { ResultRows } from "./result-rows";

test("rows taken for an action all come from one result, though a refresh lands meanwhile", async () => {
  const fetchRows = async (gen: number, offset: number, count: number) =>
    Array.from({ length: count }, (_, i) => ({ id: offset + i, size: gen }) as ResultRow);
  const rows = new ResultRows({ fetchRows, onExpired() {} }, () => {});
  const indices = [...Array(4000).keys()];
  rows.setResult(1, 4000, false);
  const loading = rows.load(indices);
  rows.setResult(2, 4000, true);
  const loaded = await loading;
  expect(loaded.map((row) => row.id)).toEqual(indices);
  expect(new Set(loaded.map((row) => row.size))).toEqual(new Set([1]));
});

test("an empty page below the total means that the result is gone", async () => {
  const onExpired = vi.fn();
  const rows = new ResultRows({ fetchRows: async () => [], onExpired }, () => {});
  rows.setResult(5, 100, false);
  rows.prefetch(0, 30);
  await expect(rows.load([0])).rejects.toThrow("result set 5 expired");
  expect(onExpired).toHaveBeenCalledOnce();
});
