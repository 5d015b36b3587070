// The menu of actions on the selected results.
import { byId, closestTarget, isPopoverOpen } from "../common/dom";
import { clamp } from "../common/values";
import type { ItemAction } from "./item-actions";
import "./context-menu.css";

const EDGE_MARGIN = 4;

/** Where the menu starts on one axis: at the point, or before it when there is no room after. */
function menuStart(point: number, size: number, windowSize: number): number {
  const last = windowSize - size - EDGE_MARGIN;
  return clamp(point > last ? point - size : point, EDGE_MARGIN, last);
}

export class ContextMenu {
  private readonly popover = byId("ctx-menu");
  private readonly buttons = [...this.popover.querySelectorAll("button")];
  private refocus: HTMLElement | undefined;

  constructor(runAction: (action: ItemAction) => void) {
    this.popover.addEventListener("click", (event) => {
      const button = closestTarget(event, "[data-act]");
      if (!button) return;
      this.close();
      runAction(button.dataset.act as ItemAction);
    });
    // Windows asks for the browser's own menu on release, when this one is already open.
    this.popover.addEventListener("contextmenu", (event) => event.preventDefault());
    this.popover.addEventListener("toggle", () => {
      // Marked on the element the menu came from, so that only it is styled anew.
      this.refocus?.classList.toggle("menu-open", isPopoverOpen(this.popover));
      this.restoreFocus();
    });
    if (!("focusGroup" in HTMLElement.prototype)) this.emulateFocusGroup();
  }

  open(x: number, y: number, refocus: HTMLElement): void {
    this.close();
    this.refocus = refocus;
    this.popover.showPopover();
    const { offsetWidth, offsetHeight, style } = this.popover;
    style.left = `${menuStart(x, offsetWidth, window.innerWidth)}px`;
    style.top = `${menuStart(y, offsetHeight, window.innerHeight)}px`;
    this.buttons[0]?.focus();
  }

  close(): void {
    if (isPopoverOpen(this.popover)) this.popover.hidePopover();
  }

  /** A focus that the user has put elsewhere is left alone. */
  private restoreFocus(): void {
    if (isPopoverOpen(this.popover)) return;
    const focused = document.activeElement;
    if (focused === document.body || this.popover.contains(focused)) {
      this.refocus?.focus({ preventScroll: true });
    }
  }

  private emulateFocusGroup(): void {
    const menu = this.popover.querySelector<HTMLElement>("[focusgroup]")!;
    menu.setAttribute("role", "menu");
    for (const button of this.buttons) {
      button.setAttribute("role", "menuitem");
      button.tabIndex = -1;
    }
    menu.addEventListener("keydown", (event) => {
      const current = this.buttons.indexOf(event.target as HTMLButtonElement);
      const target = { ArrowDown: current + 1, ArrowUp: current - 1, Home: 0, End: -1 }[event.key];
      if (target === undefined) return;
      event.preventDefault();
      this.buttons.at(target % this.buttons.length)?.focus();
    });
  }
}
