// Turning a key press into the text of a hotkey.

export type KeyPress = Pick<
  KeyboardEvent,
  "key" | "code" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey"
>;

const MODIFIER_KEYS = ["Control", "Alt", "AltGraph", "Shift", "Meta", "OS"];
// Keys the browser cannot name, which no hotkey can be registered for.
const NAMELESS_KEYS = ["Unidentified", "Dead", "Process"];
const FUNCTION_KEY = /^F([1-9]|1\d|2[0-4])$/;

/** Letters and digits go by the key's place, whatever the layout and Shift make of it. */
function keyName({ key, code }: KeyPress): string {
  const letterOrDigit = /^(?:Key|Digit)(.)$/.exec(code)?.[1];
  if (letterOrDigit) return letterOrDigit;
  if (code === "Space" || FUNCTION_KEY.test(code)) return code;
  if (code === "Backquote") return "`";
  return key.length === 1 ? key.toUpperCase() : key;
}

/** Null for a modifier alone, a nameless key, and a key without a modifier unless it is a function key. */
export function hotkeyFromEvent(press: KeyPress): string | null {
  if (MODIFIER_KEYS.includes(press.key) || NAMELESS_KEYS.includes(press.key)) return null;
  const modifiers = [
    press.ctrlKey && "Ctrl",
    press.altKey && "Alt",
    press.shiftKey && "Shift",
    press.metaKey && "Win",
  ].filter(Boolean);
  const name = keyName(press);
  return modifiers.length > 0 || FUNCTION_KEY.test(name) ? [...modifiers, name].join("+") : null;
}
