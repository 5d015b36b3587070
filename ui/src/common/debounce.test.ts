import { expect, test, vi } from "vitest";
import { debounce } from "./debounce";

test("only the last of a burst of calls runs, unless flushed or cancelled", () => {
  vi.useFakeTimers();
  const runs: number[] = [];
  const call = debounce((n: number) => runs.push(n), 30);
  for (const n of [1, 2, 3]) {
    call(n);
    vi.advanceTimersByTime(29);
  }
  expect(runs).toEqual([]);
  vi.advanceTimersByTime(1);
  call(4);
  call.flush();
  call(5);
  call.cancel();
  call.flush();
  vi.runAllTimers();
  expect(runs).toEqual([3, 4]);
});

test("a call's delay can be counted from a moment already past, but never from before its own delay", () => {
  vi.useFakeTimers();
  const runs: string[] = [];
  const call = debounce((what: string) => runs.push(what), 30);
  call.since(performance.now() - 12, "late key");
  vi.advanceTimersByTime(17);
  expect(runs).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(runs).toEqual(["late key"]);
  call.since(performance.now() - 500, "long ago");
  expect(runs).toEqual(["late key"]);
  vi.advanceTimersByTime(0);
  expect(runs).toEqual(["late key", "long ago"]);
  call.since(performance.now() + 5, "to come");
  vi.advanceTimersByTime(29);
  expect(runs).toEqual(["late key", "long ago"]);
  vi.advanceTimersByTime(1);
  expect(runs).toEqual(["late key", "long ago", "to come"]);
});
