import { expect, test } from "vitest";
import type { Settings } from "../backend/types";
import { mergeEdits, parseExtensions, removeCard, validate } from "./edits";
import { hotkeyFromEvent } from "./hotkey";

const share = (path: string, rescan_minutes = 60) => ({ path, rescan_minutes });
const groups = (...names: string[]) => names.map((name) => ({ name }));

function errorsOf(settings: object) {
  return validate({
    scope_groups: [],
    smb: [],
    content: { max_file_mb: 50 },
    ...settings,
  } as unknown as Settings);
}

test("only the keys that the user changed replace the fresh ones, each as a whole", () => {
  const base = { history: ["a"], smb: [1], theme: "dark" };
  const fresh = { history: ["b", "a"], smb: [1, 3], theme: "dark", unknown: 1 };
  const merged = mergeEdits(base, { ...base, smb: [2] }, fresh);
  expect(merged).toEqual({ ...fresh, smb: [2] });
  expect(merged.history).not.toBe(fresh.history);
});

test("extensions are read from whatever way they are written", () => {
  expect(parseExtensions(`.PDF, *.docx;txt  txt a/b ..x ${"e".repeat(17)}`)).toEqual([
    "pdf",
    "docx",
    "txt",
  ]);
});

test.each([
  [
    { scope_groups: groups("Photos", "", "photos") },
    { "grp-1": "val.groupName", "grp-2": "val.groupDup" },
  ],
  [
    { smb: [share("\\\\s"), share("\\\\s\\a"), share("\\\\S\\A", 0)] },
    { "smb-0": "set.smbForm", "smb-2": "val.smbDup" },
  ],
  [
    { smb: [0, 1, 1.5, 10_080, 10_081].map((minutes) => share(`\\\\s\\${minutes}`, minutes)) },
    { "smb-0": "val.rescan", "smb-2": "val.rescan", "smb-4": "val.rescan" },
  ],
  [{ content: { enabled: false, extensions: [], max_file_mb: 4097 } }, { "ct-max": "val.maxMb" }],
  [{ content: { enabled: true, extensions: [], max_file_mb: 4096 } }, { "ct-ext": "val.ext" }],
])("validation finds the faulty fields (%#)", (settings, errors) => {
  expect(Object.fromEntries(errorsOf(settings))).toEqual(errors);
});

test("an error stays with its card when an earlier card is removed", () => {
  const scope_groups = groups("", "a", "a");
  const errors = errorsOf({ scope_groups });
  removeCard(scope_groups, 0, errors, "grp");
  expect(errors).toEqual(errorsOf({ scope_groups }));
});

test.each([
  ["k", "KeyK", "", null],
  ["Control", "ControlLeft", "ctrl", null],
  ["F5", "F5", "", "F5"],
  [" ", "Space", "alt ctrl", "Ctrl+Alt+Space"],
  ["Ą", "Digit1", "meta shift", "Shift+Win+1"],
  ["л", "KeyK", "ctrl", "Ctrl+K"],
  ["~", "Backquote", "shift", "Shift+`"],
  ["ž", "Equal", "alt", "Alt+Ž"],
  ["ArrowUp", "ArrowUp", "alt", "Alt+ArrowUp"],
])("the key %j (%s) with %j is the hotkey %s", (key, code, held, hotkey) => {
  const down = (modifier: string) => held.includes(modifier);
  expect(
    hotkeyFromEvent({
      key,
      code,
      ctrlKey: down("ctrl"),
      altKey: down("alt"),
      shiftKey: down("shift"),
      metaKey: down("meta"),
    }),
  ).toBe(hotkey);
});
