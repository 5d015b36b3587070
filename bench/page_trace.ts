// Where the page's time went, read from Chromium's trace of its main thread: the time of its own
// work by kind (the innermost known event decides), beside what the page waited for.

import type { Browser, Page } from "playwright-core";

const CATEGORIES = ["toplevel", "devtools.timeline", "blink.user_timing"];
export const TASK = "ThreadControllerImpl::RunTask";
/** The microtasks run at the end of a task, which the trace puts beside the task, not in it. */
const CHECKPOINT = "BlinkScheduler_PerformMicrotaskCheckpoint";
const CHECKPOINT_GAP_MS = 0.05;
export const KINDS = ["script", "style", "layout", "paint"] as const;
export type Kind = (typeof KINDS)[number];

const KIND_OF: Record<string, Kind> = {
  FunctionCall: "script",
  EvaluateScript: "script",
  TimerFire: "script",
  FireAnimationFrame: "script",
  EventDispatch: "script",
  RunMicrotasks: "script",
  FireIdleCallback: "script",
  // Answers of the bridge, with the page's own work on them.
  "Receive mojo message": "script",
  "SimpleWatcher::OnHandleReady": "script",
  BlinkScheduler_PerformMicrotaskCheckpoint: "script",
  MinorGC: "script",
  MajorGC: "script",
  UpdateLayoutTree: "style",
  RecalculateStyles: "style",
  ParseAuthorStyleSheet: "style",
  Layout: "layout",
  PrePaint: "paint",
  Paint: "paint",
  PaintImage: "paint",
  Layerize: "paint",
  Commit: "paint",
  UpdateLayer: "paint",
  UpdateLayerTree: "paint",
  "Decode Image": "paint",
};

interface RawEvent {
  name: string;
  ph: string;
  tid: number;
  ts: number;
  dur?: number;
  args?: { name?: string };
}

/** An event of the main thread, in milliseconds of the trace's clock. */
export interface Span {
  name: string;
  start: number;
  end: number;
  /** The time spent in it and in no event below it. */
  self: number;
  kind: Kind | undefined;
}

export class Trace {
  /** The main thread's tasks, each with the microtasks that end it. */
  private readonly allTasks: Span[];

  private constructor(
    /** Ordered by start, outer events before the inner ones they hold. */
    readonly spans: Span[],
    /** Add to the page's `performance.now()` to get the trace's clock. */
    readonly offset: number,
  ) {
    this.allTasks = tasksOf(spans);
  }

  static async during(browser: Browser, page: Page, work: () => Promise<void>): Promise<Trace> {
    await browser.startTracing(page, { categories: CATEGORIES });
    const now = await page.evaluate(() => performance.mark("trace-clock").startTime);
    await work();
    const raw = JSON.parse((await browser.stopTracing()).toString()).traceEvents as RawEvent[];
    const clock = raw.find((event) => event.name === "trace-clock");
    const main = raw.find(
      (event) => event.name === "thread_name" && event.args?.name === "CrRendererMain",
    )?.tid;
    return new Trace(spansOf(raw.filter((event) => event.tid === main)), clock!.ts / 1000 - now);
  }

  /** The main thread's tasks that start within the window, in milliseconds. */
  tasks(from = -Infinity, to = Infinity): Span[] {
    return this.allTasks.filter((task) => task.start >= from && task.start < to);
  }

  /** The page's own time in the window, by kind; `busy` also counts work of no known kind. */
  breakdown(from: number, to: number): Record<Kind | "busy", number> {
    const times = { script: 0, style: 0, layout: 0, paint: 0, busy: 0 };
    const kinds: (Kind | undefined)[] = [];
    const ends: number[] = [];
    for (const span of this.spans) {
      while (ends.length > 0 && ends.at(-1)! <= span.start) {
        ends.pop();
        kinds.pop();
      }
      const kind = span.kind ?? kinds.at(-1);
      kinds.push(kind);
      ends.push(span.end);
      if (span.end <= from || span.start >= to) continue;
      const share = (Math.min(span.end, to) - Math.max(span.start, from)) / (span.end - span.start);
      const self = span.self * (Number.isFinite(share) ? share : 1);
      if (kind) times[kind] += self;
      times.busy += self;
    }
    return times;
  }

  /** The first task from `after` on that paints. */
  paintingTask(after: number): Span | undefined {
    const paint = this.spans.find((span) => span.name === "Paint" && span.start >= after);
    return paint && this.taskAt(paint.start);
  }

  /** The task under way at that moment, with the microtasks that end it. */
  taskAt(moment: number): Span | undefined {
    return this.allTasks.find((task) => task.start <= moment && task.end >= moment);
  }

  /** How many tasks in the window paint. */
  framesIn(from: number, to: number): number {
    return this.tasks(from, to).filter((task) =>
      this.spans.some(
        (span) => span.name === "Paint" && span.start >= task.start && span.end <= task.end,
      ),
    ).length;
  }
}

/** The outermost tasks, each running on to the end of the microtasks run right after it. */
function tasksOf(spans: Span[]): Span[] {
  const tasks: Span[] = [];
  for (const span of spans) {
    const last = tasks.at(-1);
    if (last && span.start < last.end) continue; // within the task
    if (span.name === TASK) tasks.push({ ...span });
    else if (last && span.name === CHECKPOINT && span.start - last.end < CHECKPOINT_GAP_MS) {
      last.end = span.end;
    }
  }
  return tasks;
}

/** Complete events, and begin-end pairs, nested into self times. */
function spansOf(events: RawEvent[]): Span[] {
  const spans: Span[] = [];
  const open: RawEvent[] = [];
  for (const event of [...events].sort((a, b) => a.ts - b.ts)) {
    const span = (start: number, end: number) =>
      spans.push({ name: event.name, start, end, self: end - start, kind: KIND_OF[event.name] });
    if (event.ph === "X") span(event.ts / 1000, (event.ts + (event.dur ?? 0)) / 1000);
    else if (event.ph === "B") open.push(event);
    else if (event.ph === "E") {
      const begin = open.pop();
      if (begin) {
        spans.push({
          name: begin.name,
          start: begin.ts / 1000,
          end: event.ts / 1000,
          self: (event.ts - begin.ts) / 1000,
          kind: KIND_OF[begin.name],
        });
      }
    }
  }
  spans.sort((a, b) => a.start - b.start || b.end - a.end);
  const stack: Span[] = [];
  for (const span of spans) {
    while (stack.length > 0 && stack.at(-1)!.end <= span.start) stack.pop();
    const parent = stack.at(-1);
    if (parent) parent.self -= Math.min(span.end, parent.end) - span.start;
    stack.push(span);
  }
  return spans;
}

/** A line of where the time went, from figures in milliseconds. */
export function where(figures: Record<string, number>): string {
  return Object.entries(figures)
    .map(([what, ms]) => `${what} ${ms.toFixed(1)}`)
    .join(", ");
}
