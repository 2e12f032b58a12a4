// Lighthouse and axe on the page's site, served as a production host serves
// it (gzip, HOSTING.txt's cache headers, the strict policy). Prints one line a
// Lighthouse preset with its four scores and whatever fell short, then one
// line a state of the page with axe's violations. Exit status 1 if anything
// is short of 100 or violated.
//   node audit.mjs SITE-DIR TOOLS-DIR     (TOOLS-DIR: lighthouse and axe-core from npm)
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromiumPath, launch } from "./chromium.mjs";
import { newPage, pause, until } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [site, tools] = process.argv.slice(2);
const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
const hosted = await serve(site, { hosting: true, headers: { "Content-Security-Policy": policy } });
const url = `http://127.0.0.1:${hosted.port}/`;
let short = false;

// Lighthouse, from its own command, in its own Chromium.
const work = mkdtempSync(join(tmpdir(), "fire-lighthouse-"));
try {
  for (const preset of ["mobile", "desktop"]) {
    const report = join(work, `${preset}.json`);
    const flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-quic"];
    if (process.getuid?.() === 0) flags.push("--no-sandbox");
    // Not spawnSync: the server that it audits runs in this process.
    const run = await new Promise((done) => {
      const child = spawn(join(tools, "node_modules/.bin/lighthouse"),
        [url, "--quiet", "--output=json", `--output-path=${report}`, `--chrome-flags=${flags.join(" ")}`,
         "--only-categories=performance,accessibility,best-practices,seo",
         ...(preset === "desktop" ? ["--preset=desktop"] : [])],
        { env: { ...process.env, CHROME_PATH: chromiumPath() }, stdio: ["ignore", "ignore", "pipe"] });
      let said = "";
      child.stderr.on("data", (chunk) => (said = (said + chunk).slice(-2000)));
      child.on("close", (status) => done({ status, said }));
    });
    if (run.status !== 0) {
      console.log(`lighthouse ${preset}: failed: ${run.said}`);
      short = true;
      continue;
    }
    const result = JSON.parse(readFileSync(report, "utf8"));
    const scores = Object.values(result.categories).map((c) => `${c.id} ${Math.round(c.score * 100)}`);
    const failing = Object.values(result.categories).flatMap((c) => c.auditRefs.filter((r) => r.weight > 0)
      .map((r) => result.audits[r.id]).filter((a) => a.score !== null && a.score < 1)
      .map((a) => `${a.id} (${a.displayValue ?? a.score})`));
    const metrics = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "cumulative-layout-shift"]
      .map((id) => `${id} ${result.audits[id].displayValue}`);
    console.log(`lighthouse ${preset}: ${scores.join(", ")}; ${metrics.join(", ")}` +
                (failing.length ? `; below full marks: ${failing.join(", ")}` : ""));
    if (Object.values(result.categories).some((c) => c.score < 1)) short = true;
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

// axe, in each state a user meets.
const axe = readFileSync(join(tools, "node_modules/axe-core/axe.min.js"), "utf8");
const browser = await launch();
async function axeIn(page, state) {
  await page.send("Runtime.evaluate", { expression: axe });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`));
  console.log(`axe ${state}: ${violations.length ? violations.join(", ") : "no violations"}`);
  if (violations.length) short = true;
}
try {
  for (const scheme of ["light", "dark"]) {
    const { page } = await newPage(browser);
    await page.setColorScheme(scheme);
    await page.goto(url);
    await until("the fire window", () => page.$("#Command1"));
    await axeIn(page, `${scheme}, fresh`);
    await page.click("#Command1");
    await pause(1000);
    await page.click("#Command1");
    await until("a rate", async () => /\d FPS$/.test(await page.$eval("#Label1", (e) => e.textContent)));
    await axeIn(page, `${scheme}, after a run`);
    await page.click(".fire-window:not([hidden]) .fire-close");
    await until("the end", () => page.$("body[data-ended]"));
    await axeIn(page, `${scheme}, after the end`);
    await page.goto(`${url}?depth=8`);
    await until("the message box", () => page.$("#OK"));
    await axeIn(page, `${scheme}, the message box`);
    await page.close();
  }
} finally {
  await browser.close();
  hosted.server.close();
}
process.exit(short ? 1 : 0);
