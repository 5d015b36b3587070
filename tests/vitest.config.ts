import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

// Tests wait for conditions, so the deadlines are only reached by a test that fails.
export default defineConfig({
  cacheDir: "../build/vitest",
  test: {
    include: ["**/*.test.ts"],
    testTimeout: 240_000,
    hookTimeout: 240_000,
    expect: { poll: { timeout: 90_000, interval: 50 } },
    minWorkers: 1,
    maxWorkers: Math.ceil(availableParallelism() / 2),
  },
});
