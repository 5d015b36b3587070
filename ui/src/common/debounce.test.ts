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
