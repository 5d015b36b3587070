// Vitest's `test`, with a machine of its own for every test that asks for one:
//
//   test("finds a file", async ({ machine }) => { ... });

import { test as base } from "vitest";
import { Machine } from "./machine";

export const test = base.extend<{ machine: Machine }>({
  machine: async ({ task }, use) => {
    const machine = new Machine();
    await use(machine);
    if (task.result?.state === "fail") console.error(`log.txt:\n${machine.log()}`);
    await machine.dispose();
  },
});
