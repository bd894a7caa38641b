// What the browser tests share: the tools they need (puppeteer-core and
// axe-core from npm, Chromium, lighttpd), the skip exit when one is
// missing, and a free port for the demo server.
//
// Chromium is taken from $KERV_CHROMIUM, else from PATH (chromium,
// chromium-browser). Exit status 77 (skipped) when Chromium, lighttpd or the
// npm packages (npm ci in tests/browser) are missing.

import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { createRequire } from "node:module";

const SKIP = 77;

function findChromium() {
  if (process.env.KERV_CHROMIUM) return process.env.KERV_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    for (const dir of (process.env.PATH || "").split(":")) {
      const path = join(dir, name);
      if (dir && existsSync(path)) return path;
    }
  }
  return null;
}

// The tools, or the process ends as skipped with a line naming `test` and
// what is missing.
export async function loadTools(test) {
  const skip = (why) => {
    console.log(`${test} skipped: ${why}`);
    process.exit(SKIP);
  };
  const require = createRequire(import.meta.url);
  let puppeteer, axeSource;
  try {
    puppeteer = (await import("puppeteer-core")).default;
    axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
  } catch (e) {
    skip("the npm packages are not installed (npm ci in tests/browser)");
  }
  const chromium = findChromium();
  if (!chromium) skip("no Chromium (Debian package chromium, or set KERV_CHROMIUM)");
  if (!existsSync("/usr/sbin/lighttpd")) skip("lighttpd is not installed");
  return { puppeteer, axeSource, chromium };
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}
