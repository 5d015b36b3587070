// The building blocks of the settings form. Every control has a focus key (`data-fk`), by which
// the form finds it again after it has been rebuilt.
import type { Settings } from "../backend/types";
import { el, iconButton, type Attributes, type Child } from "../common/dom";
import { pickFolder } from "../common/host-dialogs";
import { translate, type TextKey } from "../i18n/i18n";
import type { FieldErrors } from "./edits";

/** What a section may use of the form. */
export interface Editor {
  /** The working copy, edited in place. */
  readonly draft: Settings;
  readonly errors: FieldErrors;
  /** To be called after an edit; a list that grew or shrank needs the form rendered again. */
  changed(rerender: boolean): void;
  isDirty(): boolean;
  control(focusKey: string): HTMLElement | null;
}

export function section(
  title: TextKey,
  hintKey: TextKey | null,
  ...children: Child[]
): HTMLElement {
  return el(
    "fieldset",
    { class: "set-section" },
    el("legend", { text: translate(title) }),
    hintKey && hint(hintKey),
    ...children,
  );
}

export function hint(key: TextKey): HTMLElement {
  return el("p", { class: "set-hint", text: translate(key) });
}

export function row(...children: Child[]): HTMLElement {
  return el("div", { class: "set-row" }, ...children);
}

export function labelled(key: TextKey, control: HTMLElement): HTMLElement {
  return el(
    "label",
    { class: "set-field" },
    el("span", { class: "set-label", text: translate(key) }),
    control,
  );
}

export function errorLine(editor: Editor, field: string): HTMLElement {
  const error = editor.errors.get(field);
  return el("p", { id: `err-${field}`, class: "set-error", text: error && translate(error) });
}

/** The attributes that tie a control to its field's error line. */
export function validity(editor: Editor, field: string): Attributes {
  return { "aria-invalid": editor.errors.has(field) && "true", "aria-describedby": `err-${field}` };
}

export interface ButtonLook {
  icon: string;
  label?: string;
  title?: string;
  class?: string;
  disabled?: boolean;
}

export function button(focusKey: string, look: ButtonLook, onClick: () => void): HTMLElement {
  const element = iconButton(look.class ?? "", look.icon, look.label ?? "", look.title ?? "", {
    "data-fk": focusKey,
    disabled: look.disabled,
  });
  element.addEventListener("click", onClick);
  return element;
}

function input(
  editor: Editor,
  attributes: Attributes,
  store: (box: HTMLInputElement) => void,
): HTMLInputElement {
  const box = el("input", attributes);
  box.addEventListener("input", () => {
    store(box);
    editor.changed(false);
  });
  return box;
}

export function checkbox(
  editor: Editor,
  focusKey: string,
  label: string,
  checked: boolean,
  store: (checked: boolean) => void,
): HTMLElement {
  const box = input(editor, { type: "checkbox", "data-fk": focusKey, checked }, (box) =>
    store(box.checked),
  );
  return el("label", { class: "set-check" }, box, el("span", { text: label }));
}

export function textBox(
  editor: Editor,
  attributes: Attributes,
  store: (text: string) => void,
): HTMLInputElement {
  return input(
    editor,
    { type: "text", class: "grow", autocomplete: "off", spellcheck: "false", ...attributes },
    (box) => store(box.value),
  );
}

/** An empty box stores 0. */
export function numberBox(
  editor: Editor,
  attributes: Attributes,
  store: (value: number) => void,
): HTMLInputElement {
  return input(editor, { type: "number", class: "narrow", min: 1, ...attributes }, (box) =>
    store(Number(box.value)),
  );
}

/** `foldersOf` is asked anew each time: the working copy may be replaced while the picker is open. */
export function folderList(
  editor: Editor,
  prefix: string,
  emptyText: TextKey,
  foldersOf: (draft: Settings) => string[] | undefined,
): HTMLElement {
  const remove = (position: number) => {
    foldersOf(editor.draft)?.splice(position, 1);
    editor.changed(true);
    editor.control(`${prefix}-add`)?.focus();
  };
  const add = async () => {
    const picked = await pickFolder();
    const folders = foldersOf(editor.draft);
    if (!picked || !folders) return;
    if (folders.some((path) => path.toLowerCase() === picked.toLowerCase())) return;
    folders.push(picked);
    editor.changed(true);
  };
  const rows = (foldersOf(editor.draft) ?? []).map((path, i) =>
    el(
      "li",
      {},
      el("span", { class: "set-path", title: path, text: path }),
      button(
        `${prefix}-rm-${i}`,
        { icon: "x", class: "quiet icon-only", title: translate("set.removeItem", { item: path }) },
        () => remove(i),
      ),
    ),
  );
  if (rows.length === 0) rows.push(el("li", { class: "set-empty", text: translate(emptyText) }));
  return el(
    "div",
    { class: "set-folders" },
    el("ul", { class: "set-list" }, ...rows),
    row(
      button(
        `${prefix}-add`,
        { icon: "plus", label: translate("set.addFolder"), title: translate("set.addFolderTip") },
        add,
      ),
    ),
  );
}
