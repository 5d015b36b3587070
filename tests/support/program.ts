// A running program: what it printed, and how it ended.

import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";

export interface Exit {
  /** Null when a signal ended the program. */
  code: number | null;
  /** The signal that ended it, if one did. */
  signal: NodeJS.Signals | null;
  stdout: string;
  stderr: string;
}

export interface ProgramOptions {
  cwd?: string;
  env?: NodeJS.ProcessEnv;
}

export class Program {
  readonly process: ChildProcessWithoutNullStreams;
  /** Settles when the program has ended and all its output is in. */
  readonly exited: Promise<Exit>;
  running = true;
  stdout = "";
  stderr = "";

  constructor(file: string, args: string[], options: ProgramOptions) {
    this.process = spawn(file, args, options);
    this.process.stdout.setEncoding("utf8").on("data", (text) => (this.stdout += text));
    this.process.stderr.setEncoding("utf8").on("data", (text) => (this.stderr += text));
    // Writing to a program that has ended shows as its exit, not as a broken pipe.
    this.process.stdin.on("error", () => {});
    this.process.on("error", (error) => (this.stderr += error.message));
    this.exited = new Promise((resolve) => {
      this.process.on("close", (code, signal) => {
        this.running = false;
        resolve({ code, signal, stdout: this.stdout, stderr: this.stderr });
      });
    });
  }

  /** Ends the program at once, as a crash would. */
  kill(): Promise<Exit> {
    this.process.kill("SIGKILL");
    // A process that the program started may still hold the other ends.
    this.process.stdout.destroy();
    this.process.stderr.destroy();
    return this.exited;
  }
}
