// The sections that say what is indexed and searched: drives, exclusions, groups and shares.
import type { ScopeGroup, SmbShare } from "../backend/types";
import { el, setAttribute } from "../common/dom";
import { isSharePath } from "../common/paths";
import { translate } from "../i18n/i18n";
import { MAX_RESCAN_MINUTES, removeCard } from "./edits";
import {
  button,
  checkbox,
  errorLine,
  folderList,
  hint,
  labelled,
  numberBox,
  row,
  section,
  textBox,
  validity,
  type Editor,
} from "./fields";

const NEW_SHARE: SmbShare = { path: "", enabled: true, rescan_minutes: 60, content: false };

export function drivesSection(editor: Editor): HTMLElement {
  const { draft } = editor;
  const boxes = Object.keys(draft.drives)
    .sort()
    .map((letter) =>
      checkbox(
        editor,
        `drive-${letter}`,
        `${letter}:`,
        draft.drives[letter]!,
        (on) => (draft.drives[letter] = on),
      ),
    );
  return section(
    "set.drives",
    "set.drivesHint",
    boxes.length > 0 ? el("div", { class: "set-row set-drives" }, ...boxes) : hint("set.noDrives"),
    checkbox(
      editor,
      "show-hidden",
      translate("set.showHidden"),
      draft.show_hidden,
      (on) => (draft.show_hidden = on),
    ),
  );
}

export function excludeSection(editor: Editor): HTMLElement {
  return section(
    "set.exclude",
    "set.excludeHint",
    folderList(editor, "excl", "set.noExclude", (draft) => draft.exclude),
  );
}

function remover(editor: Editor, list: unknown[], position: number, prefix: string): () => void {
  return () => {
    removeCard(list, position, editor.errors, prefix);
    editor.changed(true);
    editor.control(`${prefix}-add`)?.focus();
  };
}

function groupCard(editor: Editor, group: ScopeGroup, i: number): HTMLElement {
  const name = textBox(
    editor,
    {
      "data-fk": `grp-name-${i}`,
      value: group.name,
      "aria-label": translate("set.groupName"),
      ...validity(editor, `grp-${i}`),
    },
    (text) => (group.name = text),
  );
  const remove = remover(editor, editor.draft.scope_groups, i, "grp");
  return el(
    "div",
    { class: "set-card" },
    row(
      labelled("set.name", name),
      button(`grp-rm-${i}`, { icon: "x", label: translate("set.removeGroup") }, remove),
    ),
    errorLine(editor, `grp-${i}`),
    folderList(editor, `grp-${i}`, "set.noGroupFolders", (draft) => draft.scope_groups[i]?.folders),
  );
}

export function groupsSection(editor: Editor): HTMLElement {
  const groups = editor.draft.scope_groups;
  const add = () => {
    const nameOf = (n: number) => translate("set.groupN", { n });
    let number = groups.length + 1;
    while (groups.some((group) => group.name === nameOf(number))) number++;
    groups.push({ name: nameOf(number), folders: [] });
    editor.changed(true);
    const box = editor.control(`grp-name-${groups.length - 1}`) as HTMLInputElement;
    box.focus();
    box.select();
  };
  return section(
    "set.groups",
    "set.groupsHint",
    ...groups.map((group, i) => groupCard(editor, group, i)),
    row(button("grp-add", { icon: "plus", label: translate("set.addGroup") }, add)),
  );
}

function sharePathBox(editor: Editor, share: SmbShare, i: number, error: HTMLElement): HTMLElement {
  const box = textBox(
    editor,
    {
      "data-fk": `smb-path-${i}`,
      value: share.path,
      placeholder: translate("set.smbPlaceholder"),
      "aria-label": translate("set.sharePath"),
      ...validity(editor, `smb-${i}`),
    },
    (text) => (share.path = text.trim()),
  );
  box.addEventListener("change", () => {
    const malformed = share.path !== "" && !isSharePath(share.path);
    setAttribute(box, "aria-invalid", malformed ? "true" : null);
    error.textContent = malformed ? translate("set.smbForm") : "";
  });
  return box;
}

function shareCard(editor: Editor, share: SmbShare, i: number): HTMLElement {
  const error = errorLine(editor, `smb-${i}`);
  const removeTitle = translate("set.removeItem", {
    item: share.path || translate("set.sharePath"),
  });
  const minutes = numberBox(
    editor,
    {
      "data-fk": `smb-min-${i}`,
      value: share.rescan_minutes,
      max: MAX_RESCAN_MINUTES,
      "aria-label": translate("set.rescanAria"),
      "aria-invalid": editor.errors.get(`smb-${i}`) === "val.rescan" && "true",
    },
    (value) => (share.rescan_minutes = value),
  );
  return el(
    "div",
    { class: "set-card" },
    row(
      labelled("set.path", sharePathBox(editor, share, i, error)),
      button(
        `smb-rm-${i}`,
        { icon: "x", label: translate("set.remove"), title: removeTitle },
        remover(editor, editor.draft.smb, i, "smb"),
      ),
    ),
    error,
    row(
      checkbox(
        editor,
        `smb-en-${i}`,
        translate("set.enabled"),
        share.enabled,
        (on) => (share.enabled = on),
      ),
      checkbox(
        editor,
        `smb-ct-${i}`,
        translate("set.indexContent"),
        share.content,
        (on) => (share.content = on),
      ),
      el(
        "span",
        { class: "set-rescan" },
        translate("set.rescanEvery"),
        minutes,
        translate("set.minutes"),
      ),
    ),
  );
}

export function sharesSection(editor: Editor): HTMLElement {
  const shares = editor.draft.smb;
  const add = () => {
    shares.push({ ...NEW_SHARE });
    editor.changed(true);
    editor.control(`smb-path-${shares.length - 1}`)?.focus();
  };
  return section(
    "set.smb",
    "set.smbHint",
    ...shares.map((share, i) => shareCard(editor, share, i)),
    row(button("smb-add", { icon: "plus", label: translate("set.addShare") }, add)),
  );
}
