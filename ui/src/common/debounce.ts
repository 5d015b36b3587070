export interface Debounced<Args extends unknown[]> {
  (...args: Args): void;
  /** Makes a pending call now. */
  flush(): void;
  /** Forgets a pending call. */
  cancel(): void;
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
  function call(...args: Args): void {
    clearTimeout(timer);
    pending = args;
    timer = setTimeout(flush, delayMs);
  }
  return Object.assign(call, { flush, cancel });
}
