// The section on searching inside documents.
import { api } from "../backend/api";
import { toastFailure, toastOk } from "../common/toast";
import { translate } from "../i18n/i18n";
import { MAX_FILE_MB, parseExtensions } from "./edits";
import {
  button,
  checkbox,
  errorLine,
  folderList,
  labelled,
  numberBox,
  row,
  section,
  textBox,
  validity,
  type Editor,
} from "./fields";

/** Acts on the stored settings; it does not save the form. */
function rebuild(): void {
  if (!confirm(translate("set.rebuildConfirm"))) return;
  api.rebuildContent().then(() => toastOk(translate("set.rebuildStarted")), toastFailure);
}

export function contentSection(editor: Editor): HTMLElement {
  const { content } = editor.draft;
  const extensions = textBox(
    editor,
    { "data-fk": "ct-ext", value: content.extensions.join(", "), ...validity(editor, "ct-ext") },
    (text) => (content.extensions = parseExtensions(text)),
  );
  const largest = numberBox(
    editor,
    {
      "data-fk": "ct-max",
      value: content.max_file_mb,
      max: MAX_FILE_MB,
      ...validity(editor, "ct-max"),
    },
    (value) => (content.max_file_mb = value),
  );
  return section(
    "set.content",
    "set.contentHint",
    checkbox(
      editor,
      "ct-en",
      translate("set.contentOn"),
      content.enabled,
      (on) => (content.enabled = on),
    ),
    folderList(editor, "ct-fold", "set.noFolders", (draft) => draft.content.folders),
    row(labelled("set.fileTypes", extensions)),
    errorLine(editor, "ct-ext"),
    row(labelled("set.maxMb", largest)),
    errorLine(editor, "ct-max"),
    row(
      button(
        "ct-rebuild",
        { icon: "refresh", label: translate("set.rebuild"), title: translate("set.rebuildTip") },
        rebuild,
      ),
    ),
  );
}
