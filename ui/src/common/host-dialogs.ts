// The system dialogs that several views open. Their failures are shown here.
import { api } from "../backend/api";
import { translate } from "../i18n/i18n";
import { toastError, toastFailure } from "./toast";
import { errorText } from "./values";

/** Null when the picker was cancelled or failed. */
export async function pickFolder(): Promise<string | null> {
  try {
    return await api.pickFolder();
  } catch (failure) {
    toastFailure(failure);
    return null;
  }
}

/** When the user agrees to the elevation prompt, this instance ends. */
export function restartElevated(): void {
  api
    .restartElevated()
    .catch((failure) => toastError(translate("err.restart", { e: errorText(failure) })));
}
