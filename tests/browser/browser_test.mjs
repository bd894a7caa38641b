// The demo as a visitor's browser meets it: headless Chromium over the
// sample site served by lighttpd (scripts/demo.sh) with the built
// search.cgi. At a phone's and a desktop's size, in light and dark mode:
// the home page, a search typed into the site's own box, a result opened
// with its words marked on arrival, the next page of results, a category
// filter from the Options, and the built-in results page. axe-core checks
// every page; the test fails on a critical or serious violation and when
// the first result of a common query starts below the fold.
//
//   node tests/browser/browser_test.mjs     (KERV_BUILD_DIR: the built tree)
//
// Chromium is taken from $KERV_CHROMIUM, else from PATH (chromium,
// chromium-browser). Exit status 77 (skipped) when Chromium, lighttpd or the
// npm packages (npm ci in tests/browser) are missing.

import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { freePort, loadTools } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const build = process.env.KERV_BUILD_DIR || join(root, "build");
const { puppeteer, axeSource, chromium } = await loadTools("browser test");

const failures = [];
function fail(text) {
  failures.push(text);
  console.log(`FAIL ${text}`);
}

// --- the demo, served ---------------------------------------------------
const work = mkdtempSync(join(tmpdir(), "kerv-browser-"));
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

let browser;
let status = 0;
try {
  await Promise.race([served, timeout(60000, "starting the demo")]);

  // The built-in results page too, beside the site's: the same index in a
  // folder of its own, made without the site's page.
  const www = join(work, "demo", "www");
  execFileSync(join(build, "kerv-index"), [
    "--config", join(root, "sample", "kerv-index.conf"), "--output", join(www, "plain"),
    "--set", "template_from=", "--set", "link_back_url=/plain/search.cgi", "--quiet",
  ]);
  copyFileSync(join(build, "search.cgi"), join(www, "plain", "search.cgi"));
  execFileSync("chmod", ["755", join(www, "plain", "search.cgi")]);

  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: join(work, "profile"),
  });

  const sizes = [
    { name: "phone", width: 390, height: 844, isMobile: true, hasTouch: true },
    { name: "desktop", width: 1280, height: 800 },
  ];
  const commonQueries = ["pruning", "apple", "cider"];
  // Every step at both sizes in light mode; dark mode changes colours, not
  // the layout, so it is checked once, at the phone's size.
  const runs = [
    { size: sizes[0], scheme: "light", full: true },
    { size: sizes[1], scheme: "light", full: true },
    { size: sizes[0], scheme: "dark", full: false },
  ];

  for (const { size, scheme, full } of runs) {
    {
      const where = `${size.name}/${scheme}`;
      const page = await browser.newPage();
      await page.setViewport({ width: size.width, height: size.height,
                               isMobile: !!size.isMobile, hasTouch: !!size.hasTouch });
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      page.on("pageerror", (e) => fail(`${where}: script error on ${page.url()}: ${e.message}`));

      const axe = async (what) => {
        if (!(await page.evaluate(() => typeof window.axe !== "undefined"))) {
          await page.addScriptTag({ content: axeSource });
        }
        const result = await page.evaluate(async () => {
          const r = await window.axe.run(document, { resultTypes: ["violations"] });
          return r.violations.map((v) => ({
            id: v.id, impact: v.impact, help: v.help,
            nodes: v.nodes.slice(0, 3).map((n) => n.target.join(" ") + " " +
                                            (n.failureSummary || "").split("\n").slice(1, 2).join("")),
          }));
        });
        for (const v of result) {
          if (v.impact === "critical" || v.impact === "serious") {
            fail(`${where}: ${what}: axe ${v.impact} ${v.id} (${v.help}): ${v.nodes.join("; ")}`);
          }
        }
      };
      const firstResultAboveFold = async (what) => {
        const top = await page.evaluate(() => {
          const first = document.querySelector(".result_block, .result_altblock");
          return first ? first.getBoundingClientRect().top + window.scrollY : null;
        });
        if (top !== null) console.log(`${where}: ${what}: first result at ${Math.round(top)} px`);
        if (top === null) fail(`${where}: ${what}: no result on ${page.url()}`);
        else if (top >= size.height) {
          fail(`${where}: ${what}: the first result starts at ${Math.round(top)} px, below the ` +
               `fold at ${size.height} px`);
        }
      };

      // The home page.
      await page.goto(`${base}/`, { waitUntil: "load" });
      await axe("home page");

      // A search typed into the site's own search box.
      await page.type("#q", "pruning");
      await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
      if (!page.url().includes("kerv_query=pruning")) fail(`${where}: the search went to ${page.url()}`);
      const siteName = await page.$eval(".site-name", (e) => e.textContent).catch(() => "");
      if (!siteName.includes("Ashgrove")) fail(`${where}: the results page is not in the site's look`);
      await firstResultAboveFold("results for pruning");
      await axe("results page");

      for (const q of full ? commonQueries : []) {
        await page.goto(`${base}/search.cgi?kerv_query=${q}`, { waitUntil: "load" });
        await firstResultAboveFold(`results for ${q}`);
      }
      await page.goto(`${base}/plain/search.cgi?kerv_query=apple`, { waitUntil: "load" });
      await firstResultAboveFold("built-in page, results for apple");
      await axe("built-in results page");

      // A result opened: its words marked and in view on arrival.
      await page.goto(`${base}/search.cgi?kerv_query=pruning`, { waitUntil: "load" });
      await Promise.all([page.waitForNavigation({ waitUntil: "load" }),
                         page.click(".result_title a")]);
      if (!page.url().includes("kerv_highlight=")) fail(`${where}: result link ${page.url()}`);
      const mark = await page.waitForSelector("mark.kerv-highlight", { timeout: 3000 })
        .catch(() => null);
      if (!mark) {
        fail(`${where}: no word marked on ${page.url()}`);
      } else {
        const box = await page.evaluate(() => {
          const r = document.querySelector("mark.kerv-highlight").getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, text: document.querySelector("mark.kerv-highlight").textContent };
        });
        if (box.top < 0 || box.bottom > size.height) {
          fail(`${where}: the first marked word is out of view (${Math.round(box.top)} px)`);
        }
        if (!/prun/i.test(box.text)) fail(`${where}: marked '${box.text}', not the search word`);
      }
      await axe("result page with marks");

      // The next page of results.
      if (full) {
        await page.goto(`${base}/search.cgi?kerv_query=apple`, { waitUntil: "load" });
        const next = await page.$$eval(".result_pages a", (links) => {
          const two = links.find((a) => a.textContent.trim() === "2");
          return two ? two.getAttribute("href") : null;
        });
        if (!next) {
          fail(`${where}: no link to page 2 of the results for apple`);
        } else {
          await Promise.all([page.waitForNavigation({ waitUntil: "load" }),
                             page.click(`.result_pages a[href="${next}"]`)]);
          if (!page.url().includes("kerv_page=2")) fail(`${where}: page 2 is ${page.url()}`);
          await firstResultAboveFold("page 2 of apple");
          await axe("page 2");
        }
      }

      // A filter from the Options: the recipes only.
      await page.goto(`${base}/search.cgi?kerv_query=apple`, { waitUntil: "load" });
      await page.click(".kerv_options summary");
      await page.select(".kerv_categories select", "2");
      await Promise.all([page.waitForNavigation({ waitUntil: "load" }),
                         page.click(".kerv_button")]);
      if (!/kerv_cat%5B%5D=2|kerv_cat\[\]=2/.test(page.url())) {
        fail(`${where}: the filter gave ${page.url()}`);
      }
      const urls = await page.$$eval(".result_title a", (as) => as.map((a) => a.getAttribute("href")));
      if (urls.length === 0 || urls.some((u) => !new URL(u, base).pathname.startsWith("/recipes/"))) {
        fail(`${where}: the recipe filter shows ${urls.join(", ")}`);
      }
      await firstResultAboveFold("recipes for apple");
      await axe("filtered results");
      await page.close();
    }
  }

  // Chinese, Japanese and Korean: the demo's page in Japanese opened from
  // its result has the run's word marked, and on a page of runs written
  // without spaces each query marks what the search finds.
  {
    const page = await browser.newPage();
    page.on("pageerror", (e) => fail(`cjk: script error on ${page.url()}: ${e.message}`));
    await page.goto(`${base}/search.cgi?kerv_query=${encodeURIComponent("天気")}`,
                    { waitUntil: "load" });
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }),
                       page.click(".result_title a")]);
    await page.waitForSelector("mark.kerv-highlight", { timeout: 3000 }).catch(() => null);
    const opened = await page.$$eval("mark.kerv-highlight", (ms) => ms.map((m) => m.textContent));
    if (opened.join("|") !== "天気") fail(`cjk: ${page.url()} marked [${opened.join("|")}]`);
    await page.close();
  }
  {
    // A blank page: no query in its address for the script to mark first.
    const page = await browser.newPage();
    page.on("pageerror", (e) => fail(`cjk: script error: ${e.message}`));
    await page.setContent("<main><p>東京大学に行く。京都の天気。京 は一字。東京Towerを見る。" +
                          "대학교 안내. apples and apple.</p></main>");
    await page.addScriptTag({ path: join(root, "js", "kerv-highlight.js") });
    const cases = [
      ["東京", "東京|東京"],          // inside the longer runs
      ["東京大学", "東京大学"],       // the whole run
      ["京", "京"],                   // a letter alone, not inside 東京 or 京都
      ["京都 天気", "京都|天気"],
      ["東京tower", "東京Tower"],
      ["tower", "Tower"],             // a Latin word ends where the run begins
      ["대학", "대학"],
      ["apple", "apple"],             // words of other letters as before
      ["北京", ""],
    ];
    for (const [query, want] of cases) {
      const got = await page.evaluate((q) => {
        const main = document.querySelector("main");
        main.innerHTML = main.dataset.text || (main.dataset.text = main.innerHTML);
        return window.kervHighlight(q, { root: main }).map((m) => m.textContent).join("|");
      }, query);
      if (got !== want) fail(`cjk: ${query} marked [${got}], not [${want}]`);
    }
    await page.close();
  }
} catch (e) {
  fail(`${e.stack || e}`);
} finally {
  if (browser) await browser.close().catch(() => {});
  demo.kill("SIGTERM");
  await new Promise((resolve) => (demo.exitCode !== null ? resolve() : demo.on("exit", resolve)));
  rmSync(work, { recursive: true, force: true });
}
if (failures.length > 0) {
  console.log(`${failures.length} failure(s)`);
  status = 1;
} else {
  console.log("browser test passed");
}
process.exit(status);
