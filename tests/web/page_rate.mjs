// The page's own rate in headless Chromium: three runs of two seconds, the
// label's value, best of them.   node page_rate.mjs WEB-BUILD-DIR QUERY
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [webBuild, query = ""] = process.argv.slice(2);
const chromium = process.env.CHROMIUM ?? spawnSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).stdout.trim();
const profile = mkdtempSync(join(tmpdir(), "fire-chromium-"));
const args = ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const { server, port } = await serve(webBuild);
const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/fire.html${query}`);
  await page.waitForSelector("#Command1");
  let best = 0;
  for (let run = 0; run < 3; ++run) {
    const before = await page.$eval("#Label1", (e) => e.textContent);
    await page.click("#Command1");
    await new Promise((r) => setTimeout(r, 2000));
    await page.click("#Command1");
    await page.waitForFunction((b) => document.getElementById("Label1").textContent !== b, {}, before);
    best = Math.max(best, parseFloat(await page.$eval("#Label1", (e) => e.textContent)));
  }
  console.log(best.toFixed(0));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
