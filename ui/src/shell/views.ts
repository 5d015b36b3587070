// The three views and their tabs.
import { byId, setAttribute } from "../common/dom";
import "./topbar.css";

export const VIEWS = ["duvoro", "disk", "settings"] as const;
export type View = (typeof VIEWS)[number];

function tabOf(view: View): HTMLElement {
  return document.querySelector(`.view-tab[data-view="${view}"]`)!;
}

export function wireViewTabs(showView: (view: View) => void): void {
  for (const view of VIEWS) tabOf(view).addEventListener("click", () => showView(view));
}

/** Shows the view's section alone and marks its tab. */
export function revealView(current: View): void {
  document.body.dataset.view = current; // for what the style sheet places by the view
  for (const view of VIEWS) {
    byId(`view-${view}`).hidden = view !== current;
    setAttribute(tabOf(view), "aria-current", view === current ? "page" : null);
  }
}
