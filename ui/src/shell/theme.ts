/** "dark" and "light" force that theme; anything else follows the system. */
export function applyTheme(theme: string): void {
  const { dataset } = document.documentElement;
  if (theme === "dark" || theme === "light") dataset.theme = theme;
  else delete dataset.theme;
}
