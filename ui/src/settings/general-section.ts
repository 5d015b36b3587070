// The section on language, theme, hotkey, tray and history.
import { el } from "../common/dom";
import { formatCount } from "../common/format";
import { currentLanguage, setLanguage, translate, type Language } from "../i18n/i18n";
import { button, checkbox, hint, labelled, row, section, type Editor } from "./fields";
import { hotkeyFromEvent } from "./hotkey";

const LANGUAGE_NAMES: Record<Language, string> = { lt: "Lietuvių", en: "English" };
const THEMES = ["system", "dark", "light"] as const;

function languageList(editor: Editor): HTMLElement {
  const options = Object.entries(LANGUAGE_NAMES).map(([code, text]) =>
    el("option", { value: code, lang: code, text }),
  );
  const list = el("select", { "data-fk": "lang" }, ...options);
  list.value = currentLanguage();
  list.addEventListener("change", () => {
    if (editor.isDirty() && !confirm(translate("set.langConfirm"))) {
      list.value = currentLanguage();
      return;
    }
    setLanguage(list.value as Language);
    location.reload();
  });
  return list;
}

function themeList(editor: Editor, previewTheme: (theme: string) => void): HTMLElement {
  const options = THEMES.map((theme) =>
    el("option", {
      value: theme,
      selected: theme === editor.draft.theme,
      text: translate(`theme.${theme}`),
    }),
  );
  const list = el("select", { "data-fk": "theme" }, ...options);
  list.addEventListener("change", () => {
    editor.draft.theme = list.value;
    previewTheme(list.value);
    editor.changed(false);
  });
  return list;
}

function hotkeyBox(editor: Editor): HTMLElement {
  const box = el("input", {
    type: "text",
    class: "hotkey",
    "data-fk": "hotkey",
    readonly: true,
    value: editor.draft.hotkey,
  });
  box.addEventListener("keydown", (event) => {
    // By its place too: some keyboards send Shift+Tab as a key without a name.
    if (event.key === "Tab" || event.code === "Tab") return;
    event.preventDefault();
    event.stopPropagation(); // Ctrl+F here is a hotkey, not the way to the search view
    const clears =
      (event.key === "Backspace" || event.key === "Delete") && !event.ctrlKey && !event.altKey;
    const hotkey = clears ? "" : hotkeyFromEvent(event);
    if (hotkey === null) return;
    box.value = editor.draft.hotkey = hotkey;
    editor.changed(false);
  });
  return box;
}

function clearHistoryButton(editor: Editor): HTMLElement {
  const count = editor.draft.history.length;
  const label = translate("set.clearHistory", { n: formatCount(count) });
  return button("hist-clear", { icon: "history", label, disabled: count === 0 }, () => {
    editor.draft.history = [];
    editor.changed(true);
  });
}

export function generalSection(editor: Editor, previewTheme: (theme: string) => void): HTMLElement {
  const { draft } = editor;
  return section(
    "set.general",
    null,
    row(labelled("set.language", languageList(editor))),
    row(labelled("set.theme", themeList(editor, previewTheme))),
    row(labelled("set.hotkey", hotkeyBox(editor)), hint("set.hotkeyHint")),
    checkbox(
      editor,
      "tray",
      translate("set.tray"),
      draft.minimize_to_tray,
      (on) => (draft.minimize_to_tray = on),
    ),
    row(clearHistoryButton(editor)),
  );
}
