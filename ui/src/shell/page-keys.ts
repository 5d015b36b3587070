// The keys that work on the whole page.
import { VIEWS, type View } from "./views";

export interface PageKeyActions {
  currentView(): View;
  /** Shows the search view with the query selected. */
  find(): void;
  /** Shows a view and moves the focus into it. */
  enterView(view: View): void;
  goUp(): void;
}

const NON_TEXT_INPUTS = ["checkbox", "radio", "button", "submit", "range"];

function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.includes(target.type);
  return (
    target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLElement && target.isContentEditable)
  );
}

function isFindKey({ key, ctrlKey, altKey, metaKey }: KeyboardEvent): boolean {
  if (altKey) return false;
  return ctrlKey ? !metaKey && key.toLowerCase() === "f" : key === "F3";
}

function viewOfKey(event: KeyboardEvent): View | undefined {
  if (!event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return undefined;
  // The Lithuanian layout has letters on the digit row, so the key's place counts as well.
  const digit = /^Digit(\d)$/.exec(event.code)?.[1] ?? event.key;
  return VIEWS[Number(digit) - 1];
}

export function wirePageKeys(actions: PageKeyActions): void {
  const goesUp = (event: KeyboardEvent) =>
    event.key === "Backspace" &&
    actions.currentView() === "disk" &&
    !event.defaultPrevented &&
    !isTextField(event.target);

  document.addEventListener("keydown", (event) => {
    const view = viewOfKey(event);
    if (view) actions.enterView(view);
    else if (isFindKey(event)) actions.find();
    else if (goesUp(event)) actions.goUp();
    else return;
    event.preventDefault();
  });
}
