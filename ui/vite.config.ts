import { readFileSync } from "node:fs";
import { defineConfig, type Plugin } from "vite";

/** Puts the icon sprite into the page itself, so icons need no request and show at first paint. */
function inlineSprite(): Plugin {
  const sprite = new URL("art/sprite.svg", import.meta.url);
  return {
    name: "inline-sprite",
    transformIndexHtml: (html) => html.replace("<!-- sprite -->", readFileSync(sprite, "utf8")),
  };
}

export default defineConfig({
  base: "./",
  plugins: [inlineSprite()],
  cacheDir: "../build/vite-cache",
  server: { port: 1420 },
  build: { outDir: "../build/page", emptyOutDir: true, target: "es2022", modulePreload: false },
});
