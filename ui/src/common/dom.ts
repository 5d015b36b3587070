// Building and finding elements. Text only ever enters the page as text nodes and attribute
// values, never as markup, so a file name cannot inject anything.

export type Attributes = Record<string, string | number | boolean | null | undefined>;
export type Child = Node | string | null | undefined | false;

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

/** `text` sets the content; true gives an empty attribute; null and false are skipped. */
export function el<Tag extends keyof HTMLElementTagNameMap>(
  tag: Tag,
  attributes: Attributes = {},
  ...children: Child[]
): HTMLElementTagNameMap[Tag] {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value == null || value === false) continue;
    if (name === "text") element.textContent = String(value);
    else element.setAttribute(name, value === true ? "" : String(value));
  }
  for (const child of children) {
    if (child) element.append(child);
  }
  return element;
}

export function byId<Type extends HTMLElement = HTMLElement>(id: string): Type {
  const element = document.getElementById(id);
  if (!element) throw new Error(`#${id} missing`);
  return element as Type;
}

/** The event's target or its nearest ancestor that matches. */
export function closestTarget(event: Event, selector: string): HTMLElement | null {
  return event.target instanceof Element ? event.target.closest<HTMLElement>(selector) : null;
}

/** Sets an attribute, or removes it for null; leaves the document alone when nothing changes. */
export function setAttribute(element: Element, name: string, value: string | null): void {
  if (element.getAttribute(name) === value) return;
  if (value === null) element.removeAttribute(name);
  else element.setAttribute(name, value);
}

/** Shows or hides the element; leaves the document alone when nothing changes. */
export function setHidden(element: HTMLElement, hidden: boolean): void {
  if (element.hidden !== hidden) element.hidden = hidden;
}

/** Leaves the element with one text node, reusing the one it has. */
export function setText(element: Element, text: string): void {
  const node = element.firstChild;
  if (!(node instanceof Text) || node.nextSibling) element.replaceChildren(text);
  else if (node.data !== text) node.data = text;
}

export function icon(name: string, extraClass?: string): SVGSVGElement {
  const svg = document.createElementNS(SVG_NAMESPACE, "svg");
  svg.setAttribute("class", extraClass ? `ico ${extraClass}` : "ico");
  svg.setAttribute("aria-hidden", "true");
  svg.append(document.createElementNS(SVG_NAMESPACE, "use"));
  setIconSymbol(svg, name);
  return svg;
}

export function setIconSymbol(svg: Element, name: string): void {
  svg.firstElementChild?.setAttribute("href", `#i-${name}`);
}

/** Without a label the button shows the icon alone and is named by its title. */
export function iconButton(
  extraClass: string,
  iconName: string,
  label: string,
  title: string,
  attributes: Attributes = {},
): HTMLButtonElement {
  return el(
    "button",
    {
      type: "button",
      class: `btn ${extraClass}`.trim(),
      title: title || null,
      "aria-label": label ? null : title,
      ...attributes,
    },
    icon(iconName),
    label && el("span", { text: label }),
  );
}

export function isPopoverOpen(popover: HTMLElement): boolean {
  return popover.matches(":popover-open");
}

/** Gives a function that asks for `work` in the next frame, however often it is called. */
export function oncePerFrame(work: () => void): () => void {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      work();
    });
  };
}

/**
 * Gives a function that asks for `work` at the moment it is given, however often it is called
 * until then: a call while the work is due changes nothing.
 */
export function onceDue(work: () => void): (moment: () => Promise<void>) => void {
  let due = false;
  return (moment) => {
    if (due) return;
    due = true;
    void moment().then(() => {
      due = false;
      work();
    });
  };
}

/**
 * Brings the element's document up to date but for painting now, rather than in the next frame,
 * which then has only to paint: a hit test needs the document laid out and its painting prepared,
 * where reading a size needs only the layout.
 */
export function prepareToPaint(element: HTMLElement): void {
  element.ownerDocument.elementFromPoint(0, 0);
}

/** Resolves in a task of its own, after those already waiting. */
export function nextTask(): Promise<void> {
  return new Promise((done) => setTimeout(done));
}

/** Resolves once the next frame has been painted. */
export function afterNextPaint(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
}

export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
