import { expect, test, vi } from "vitest";
import { PageCache } from "./page-cache";

/** A cache of three pages of two rows, whose fetches the test answers. */
function setUp() {
  const fetches: { resolve(rows: string[]): void; reject(failure: string): void }[] = [];
  const onStored = vi.fn();
  const onError = vi.fn();
  const fetchPage = () =>
    new Promise<string[]>((resolve, reject) => fetches.push({ resolve, reject }));
  const cache = new PageCache(fetchPage, 2, 3, onStored, onError);
  const fill = (page: number, rows: string[]) => {
    const loading = cache.load(page);
    fetches.at(-1)!.resolve(rows);
    return loading;
  };
  return { cache, fetches, fill, onStored, onError };
}

test("a page is fetched once at a time, and again after a failure", async () => {
  const { cache, fetches, onError } = setUp();
  cache.ensure(3);
  cache.ensure(3);
  const loading = cache.load(3);
  expect(fetches).toHaveLength(1);
  fetches[0]!.reject("broken");
  await expect(loading).rejects.toBe("broken");
  expect(onError.mock.calls).toEqual([["broken"]]);
  cache.ensure(3);
  expect(fetches).toHaveLength(2);
});

test("the least recently loaded page goes first; showing a row does not count", async () => {
  const { cache, fill } = setUp();
  for (const page of [0, 1, 2]) await fill(page, ["row"]);
  await cache.load(0);
  cache.row(2);
  await fill(3, ["row"]);
  expect([0, 1, 2, 3].filter((page) => cache.row(page * 2))).toEqual([0, 2, 3]);
});

test("a late page of an older result reaches its caller but not the cache", async () => {
  const { cache, fetches, onStored } = setUp();
  const late = cache.load(0);
  cache.reset(false);
  cache.ensure(0);
  fetches[0]!.resolve(["old"]);
  expect(await late).toEqual(["old"]);
  cache.ensure(0);
  expect([cache.size, fetches.length, onStored.mock.calls.length]).toEqual([0, 2, 0]);
});

test("old rows outlast quick refreshes, until a fresh page or a new search", async () => {
  const { cache, fill } = setUp();
  await fill(0, ["a", "b"]);
  await fill(1, ["c"]);
  cache.reset(true);
  cache.reset(true);
  expect(cache.row(1)).toEqual({ row: "b", stale: true });
  await fill(0, ["x"]);
  expect([0, 1, 2].map((index) => cache.row(index))).toEqual([
    { row: "x", stale: false },
    undefined,
    { row: "c", stale: true },
  ]);
  cache.reset(false);
  expect(cache.row(0)).toBeUndefined();
});
