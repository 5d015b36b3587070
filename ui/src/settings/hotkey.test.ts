import { describe, expect, test } from "vitest";
import { hotkeyFromEvent, type KeyPress } from "./hotkey";

const press = (key: string, code: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("hotkeyFromEvent", () => {
  test.each([
    ["Ctrl+Alt+Space", press(" ", "Space", { ctrlKey: true, altKey: true })],
    ["Ctrl+Shift+K", press("k", "KeyK", { ctrlKey: true, shiftKey: true })],
    ["Alt+5", press("%", "Digit5", { altKey: true })],
    ["F9", press("F9", "F9")],
    [null, press("Control", "ControlLeft", { ctrlKey: true })],
    [null, press("a", "KeyA")],
    [null, press("Unidentified", "Tab", { shiftKey: true })],
    [null, press("Dead", "BracketLeft", { altKey: true })],
  ])("gives %s", (expected, event) => {
    expect(hotkeyFromEvent(event)).toBe(expected);
  });
});
