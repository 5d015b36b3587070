// The build under test, as ./dev announces it.

/** The value of a variable that ./dev sets. */
export function devVariable(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: start this through ./dev`);
  return value;
}

/** Whether the programs are the Windows ones, run under Wine. */
export const onWindows = devVariable("DUVORO_BUILD") === "windows";

/** The folder of the built programs. */
export const binFolder = devVariable("DUVORO_BIN");

/** Whether the programs are built with ThreadSanitizer, which the toolkit of the window is not. */
export const underThreadSanitizer = devVariable("DUVORO_BUILD") === "tsan";
