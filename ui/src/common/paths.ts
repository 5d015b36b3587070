// Taking Windows paths apart and putting them together.

export interface Crumb {
  label: string;
  path: string;
}

/** A share ("\\server\share") or a drive ("C:") at the start of a path. */
const ROOT = /^(?:\\\\[^\\]+\\[^\\]+|[A-Za-z]:)/;
const SERVER_ONLY = /^\\\\[^\\]+$/;
const SHARE_PATH = /^\\\\(?!\s)[^\\/:*?"<>|]+(?:\\[^\\/:*?"<>|]+)+\\?$/;

export function withoutTrailingBackslash(path: string): string {
  return path.replace(/\\+$/, "");
}

export function joinPath(folder: string, name: string): string {
  return folder === "" || folder.endsWith("\\") ? folder + name : `${folder}\\${name}`;
}

/** Null at the root of a drive or share. */
export function parentPath(path: string): string | null {
  const trimmed = withoutTrailingBackslash(path);
  const cut = trimmed.lastIndexOf("\\");
  if (cut < 0 || ROOT.exec(trimmed)?.[0] === trimmed) return null;
  const parent = trimmed.slice(0, cut);
  if (SERVER_ONLY.test(parent)) return null;
  return /^[A-Za-z]:$/.test(parent) ? `${parent}\\` : parent;
}

/** The root and every folder on the way down to `path`. */
export function pathCrumbs(path: string): Crumb[] {
  const root = ROOT.exec(path)?.[0];
  if (!root) return path ? [{ label: path, path }] : [];
  let running = `${root}\\`;
  const crumbs = [{ label: root, path: running }];
  for (const label of path.slice(running.length).split("\\").filter(Boolean)) {
    running = joinPath(running, label);
    crumbs.push({ label, path: running });
  }
  return crumbs;
}

/** Whether `path` is `folder` or lies below it, in any letter case. */
export function isWithin(path: string, folder: string): boolean {
  const prefixOf = (text: string) => `${withoutTrailingBackslash(text)}\\`.toLowerCase();
  return prefixOf(path).startsWith(prefixOf(folder));
}

export function isSharePath(text: string): boolean {
  return SHARE_PATH.test(text.trim());
}
