// The list of suggestions under the query box.
import type { Suggestion } from "../backend/types";
import { byId, closestTarget, el, icon, isPopoverOpen } from "../common/dom";
import { typeIcon } from "../common/type-icon";
import { translate } from "../i18n/i18n";
import { applySuggestion, type Edit } from "./tokens";
import "./autocomplete.css";

const MIN_WIDTH = 280;
const GAP_BELOW_BOX = 4;

function suggestionIcon({ kind, insert }: Suggestion): SVGSVGElement {
  if (kind === "history") return icon("history");
  if (kind === "keyword") return icon("key");
  const ext = kind === "ext" ? insert.split(/[:;]/).at(-1)! : "";
  return typeIcon(ext, kind === "folder");
}

function suggestionEntry(suggestion: Suggestion, index: number): HTMLElement {
  return el(
    "li",
    { id: `ac-opt-${index}`, role: "option", "aria-selected": "false", "data-k": index },
    suggestionIcon(suggestion),
    el("span", { class: "ac-label", text: suggestion.label }),
    el("span", {
      class: "ac-kind",
      "aria-hidden": "true",
      text: translate(`ac.${suggestion.kind}`),
    }),
  );
}

export class Autocomplete {
  private readonly popover = byId("ac-pop");
  private readonly list = byId("ac-list");
  private items: Suggestion[] = [];
  /** The query that `items` were fetched for. */
  private itemsText = "";
  private active = -1;
  private seq = 0;
  /**
   * Where the query box is, as last seen while the layout was fresh: read after the list has
   * changed, it would lay out the page before its frame.
   */
  private box: DOMRect | undefined;

  constructor(
    private readonly input: HTMLInputElement,
    private readonly fetch: (text: string, cursor: number) => Promise<Suggestion[]>,
    private readonly onAccept: () => void,
  ) {
    input.addEventListener("blur", () => this.close());
    const placed = () => {
      this.box = input.getBoundingClientRect();
      this.position();
    };
    window.addEventListener("resize", placed);
    new ResizeObserver(placed).observe(input);
    this.popover.addEventListener("mousedown", (event) => {
      event.preventDefault(); // the query box keeps the focus
      const entry = closestTarget(event, "[data-k]");
      if (entry) this.accept(Number(entry.dataset.k));
    });
  }

  async update(): Promise<void> {
    const seq = ++this.seq;
    const { text, cursor } = this.typed();
    const items = await this.fetch(text, cursor).catch(() => []);
    if (seq !== this.seq || document.activeElement !== this.input) return;
    this.itemsText = text;
    this.show(items);
  }

  /** Also drops the answers still under way. */
  close(): void {
    this.seq++;
    if (isPopoverOpen(this.popover)) this.popover.hidePopover();
    this.input.setAttribute("aria-expanded", "false");
    this.clearActive();
  }

  /** True when the list used the key. */
  handleKey({ key, shiftKey }: KeyboardEvent): boolean {
    const count = this.items.length;
    if (!isPopoverOpen(this.popover) || count === 0) return false;
    if (key === "ArrowDown") this.setActive((this.active + 1) % count);
    else if (key === "ArrowUp") this.setActive(this.active <= 0 ? count - 1 : this.active - 1);
    else if (key === "Enter" && this.active >= 0) this.accept(this.active);
    else if (key === "Tab" && !shiftKey) this.accept(Math.max(this.active, 0));
    else if (key === "Escape") this.close();
    else return false;
    return true;
  }

  private typed(): Edit {
    const text = this.input.value;
    return { text, cursor: this.input.selectionStart ?? text.length };
  }

  private show(items: Suggestion[]): void {
    this.items = items;
    if (items.length === 0) return this.close();
    this.clearActive();
    this.list.replaceChildren(...items.map(suggestionEntry));
    if (!isPopoverOpen(this.popover)) this.popover.showPopover();
    this.input.setAttribute("aria-expanded", "true");
    this.position();
  }

  private position(): void {
    if (!isPopoverOpen(this.popover)) return;
    this.box ??= this.input.getBoundingClientRect();
    const { box } = this;
    const { style } = this.popover;
    style.left = `${box.left}px`;
    style.top = `${box.bottom + GAP_BELOW_BOX}px`;
    style.width = `${Math.max(MIN_WIDTH, box.width)}px`;
  }

  private clearActive(): void {
    this.active = -1;
    this.input.removeAttribute("aria-activedescendant");
  }

  private setActive(index: number): void {
    this.list.children[this.active]?.setAttribute("aria-selected", "false");
    this.active = index;
    const entry = this.list.children[index]!;
    entry.setAttribute("aria-selected", "true");
    entry.scrollIntoView({ block: "nearest" });
    this.input.setAttribute("aria-activedescendant", entry.id);
  }

  private accept(index: number): void {
    const suggestion = this.items[index]!;
    const { text, cursor } = applySuggestion(this.typed(), suggestion, this.itemsText);
    this.input.value = text;
    this.input.setSelectionRange(cursor, cursor);
    this.close();
    this.onAccept();
    if (suggestion.insert.endsWith(":")) void this.update(); // offer the keyword's values
  }
}
