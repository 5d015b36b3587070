export interface Debounced<Args extends unknown[]> {
  (...args: Args): void;
  /** Makes a pending call now. */
  flush(): void;
  /** Forgets a pending call. */
  cancel(): void;
  /**
   * A call whose delay is counted from `since`, a time of `performance.now()` already past: the
   * moment of the key that changed a text, which the page learns of a little later.
   */
  since(since: number, ...args: Args): void;
}

/** Calls `work` with the latest arguments once no call has come for `delayMs`. */
export function debounce<Args extends unknown[]>(
  work: (...args: Args) => unknown,
  delayMs: number,
): Debounced<Args> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let pending: Args | undefined;

  function cancel(): void {
    clearTimeout(timer);
    pending = undefined;
  }
  function flush(): void {
    const args = pending;
    cancel();
    if (args) work(...args);
  }
  function callSince(since: number, args: Args): void {
    clearTimeout(timer);
    pending = args;
    const late = Math.min(Math.max(performance.now() - since, 0), delayMs);
    timer = setTimeout(flush, delayMs - late);
  }
  const call = (...args: Args) => callSince(performance.now(), args);
  const since = (time: number, ...args: Args) => callSince(time, args);
  return Object.assign(call, { flush, cancel, since });
}
