// Waiting for conditions.

import { setTimeout as sleep } from "node:timers/promises";

const DEADLINE_MS = 90_000;

/**
 * The first truthy value of `probe`. `what` names the condition for the failure message; as a
 * function it is asked only then, so it can tell what was last seen.
 */
export async function until<T>(
  what: string | (() => string),
  probe: () => T | Promise<T>,
): Promise<NonNullable<Exclude<T, false>>> {
  const deadline = Date.now() + DEADLINE_MS;
  for (;;) {
    const value = await probe();
    if (value) return value as NonNullable<Exclude<T, false>>;
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${typeof what === "string" ? what : what()}`);
    }
    await sleep(20);
  }
}
