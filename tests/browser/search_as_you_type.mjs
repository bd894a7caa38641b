// Results as the visitor types (js/kerv-search.js) in headless Chromium,
// on the demo served by lighttpd (scripts/demo.sh) with the built
// search.cgi: typing in the home page's box shows results below it, Down
// and Up choose one, Enter opens the chosen one, Enter with none chosen
// still submits the form, Escape closes the list, and the box works as
// before without JavaScript. axe-core checks the page with the list open;
// the test fails on a critical or serious violation.
//
//   node tests/browser/search_as_you_type.mjs   (KERV_BUILD_DIR: the built tree)
//
// Chromium is taken from $KERV_CHROMIUM, else from PATH. Exit status 77
// (skipped) when Chromium, lighttpd or the npm packages (npm ci in
// tests/browser) are missing.

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { freePort, loadTools } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const build = process.env.KERV_BUILD_DIR || join(root, "build");
const { puppeteer, axeSource, chromium } = await loadTools("search-as-you-type test");

const failures = [];
function check(ok, text) {
  if (!ok) {
    failures.push(text);
    console.log(`FAIL ${text}`);
  }
}

const work = mkdtempSync(join(tmpdir(), "kerv-typing-"));
const port = await freePort();
const base = `http://127.0.0.1:${port}`;
const demo = spawn("bash", [join(root, "scripts", "demo.sh"), String(port)], {
  env: { ...process.env, KERV_BUILD_DIR: build, KERV_DEMO_DIR: join(work, "demo") },
  stdio: ["ignore", "pipe", "pipe"],
});
let demoLog = "";
const served = new Promise((resolve, reject) => {
  const onData = (chunk) => {
    demoLog += chunk;
    if (demoLog.includes("served on")) resolve();
  };
  demo.stdout.on("data", onData);
  demo.stderr.on("data", onData);
  demo.on("exit", (code) => reject(new Error(`the demo ended (status ${code}):\n${demoLog}`)));
});
const timeout = (ms, what) =>
  new Promise((_, reject) => setTimeout(() => reject(new Error(`${what} took over ${ms} ms`)), ms));

const LIST = ".kerv-suggest:not([hidden]) [role=option]";

let browser;
try {
  await Promise.race([served, timeout(60000, "starting the demo")]);
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                     userDataDir: join(work, "profile") });
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  page.on("pageerror", (e) => check(false, `script error on ${page.url()}: ${e.message}`));
  const state = () => page.evaluate(() => {
    const box = document.querySelector("#q");
    const active = box.getAttribute("aria-activedescendant");
    const options = [...document.querySelectorAll(".kerv-suggest [role=option]")];
    return {
      role: box.getAttribute("role"),
      expanded: box.getAttribute("aria-expanded"),
      controls: box.getAttribute("aria-controls"),
      active,
      selected: options.filter((o) => o.getAttribute("aria-selected") === "true").map((o) => o.id),
      titles: options.map((o) => o.querySelector(".kerv-suggest-title").textContent),
      links: options.map((o) => o.dataset.link),
      marks: [...document.querySelectorAll(".kerv-suggest mark")].map((m) => m.textContent),
      open: !document.querySelector(".kerv-suggest").hidden,
    };
  });

  // One character: nothing yet. Two and more: results below the box, for
  // the word as far as it is typed.
  await page.goto(`${base}/`, { waitUntil: "load" });
  await page.type("#q", "p");
  await new Promise((r) => setTimeout(r, 400));
  check(!(await state()).open, "the list opened after one character");
  await page.type("#q", "run", { delay: 40 });
  await page.waitForSelector(LIST, { timeout: 5000 });
  let s = await state();
  check(s.role === "combobox" && s.expanded === "true" && s.controls, `combobox state ${JSON.stringify(s)}`);
  check(s.titles.length > 0 && s.titles.some((t) => /prun/i.test(t)),
        `results for "prun": ${s.titles.join(" | ")}`);
  check(s.marks.length > 0 && s.marks.every((m) => /^prun/i.test(m)), `marks ${s.marks.join(",")}`);
  await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.filter((v) => v.impact === "critical" || v.impact === "serious")
      .map((v) => `${v.impact} ${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join("; ")}`);
  });
  check(violations.length === 0, `axe with the list open: ${violations.join(" / ")}`);

  // Down, Down, Up: the first option is chosen.
  await page.keyboard.press("ArrowDown");
  s = await state();
  check(s.active && s.selected.length === 1 && s.selected[0] === s.active, `after Down: ${JSON.stringify(s)}`);
  const first = s.active;
  await page.keyboard.press("ArrowDown");
  s = await state();
  check(s.active !== first && s.selected.length === 1, `after Down, Down: ${JSON.stringify(s)}`);
  await page.keyboard.press("ArrowUp");
  s = await state();
  check(s.active === first, `after Up: ${s.active}, not ${first}`);
  // The last answer wins: typing on replaces the list with the longer word's;
  // Enter opens the option chosen with Down.
  await page.type("#q", "ing cider", { delay: 30 });
  await page.waitForFunction(() => {
    const t = [...document.querySelectorAll(".kerv-suggest mark")].map((m) => m.textContent.toLowerCase());
    return t.length > 0 && t.some((x) => x.startsWith("cider"));
  }, { timeout: 5000 }).catch(() => check(false, "the list did not follow the typing"));

  await page.keyboard.press("ArrowDown");
  s = await state();
  const target = s.links[0];
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
  check(page.url() === new URL(target, base).href, `Enter opened ${page.url()}, not ${target}`);

  // Escape closes; Enter with nothing chosen submits the form as before.
  await page.goto(`${base}/`, { waitUntil: "load" });
  await page.type("#q", "pruning");
  await page.waitForSelector(LIST, { timeout: 5000 });
  await page.keyboard.press("Escape");
  s = await state();
  check(!s.open && s.expanded === "false", `after Escape: ${JSON.stringify(s)}`);
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
  check(/\/search\.cgi\?kerv_query=pruning/.test(page.url()), `Enter submitted to ${page.url()}`);

  // Without JavaScript the form is the plain form.
  await page.setJavaScriptEnabled(false);
  await page.goto(`${base}/`, { waitUntil: "load" });
  await page.type("#q", "cider");
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
  check(/kerv_query=cider/.test(page.url()), `without JavaScript: ${page.url()}`);
  check((await page.$$(".result_title a")).length > 0, "without JavaScript: no results page");
} catch (e) {
  check(false, `${e.stack || e}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  demo.kill("SIGTERM");
  await new Promise((resolve) => (demo.exitCode !== null ? resolve() : demo.on("exit", resolve)));
  rmSync(work, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log("search-as-you-type test passed");
process.exit(0);
