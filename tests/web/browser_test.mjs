// The fire's page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core; the page served from 127.0.0.1. One case a row of the table.
//   node browser_test.mjs WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [webBuild, pictureCheck, shots] = process.argv.slice(2);
const message = "This program must run at a minimum of 16-bit color (65535)";
const cases = [
  { name: "default", query: "", format: 24 },  // headless Chromium's screen.colorDepth is 24
  { name: "depth32", query: "?depth=32", format: 32 },
  { name: "depth16", query: "?depth=16", format: 16 },
  { name: "depth8", query: "?depth=8", message: true },
  { name: "de-DE", query: "", format: 24, locale: "de-DE", separator: "," },
];

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  const found = spawnSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" });
  if (found.status !== 0) throw new Error("no chromium on PATH (script/bootstrap web installs it)");
  return found.stdout.trim();
}

function fail(what) {
  throw new Error(what);
}

async function until(what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) fail(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The canvas as ImageMagick's text dump, for the same palette check as the desktop tests.
async function pictureMatches(page, format) {
  const dump = await page.evaluate(() => {
    const canvas = document.getElementById("Picture1");
    const data = canvas.getContext("2d").getImageData(0, 0, 100, 100).data;
    const lines = ["# ImageMagick pixel enumeration: 100,100,255,srgb"];
    for (let i = 0; i < 10000; ++i)
      lines.push(`${i % 100},${Math.floor(i / 100)}: (${data[4 * i]},${data[4 * i + 1]},${data[4 * i + 2]})`);
    return lines.join("\n") + "\n";
  });
  const result = spawnSync(pictureCheck, [String(format)], { input: dump, encoding: "utf8" });
  return { ok: result.status === 0, report: (result.stdout + result.stderr).trim() };
}

async function runCase(browser, port, c) {
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  // Counts the pictures put into canvases, to compare a run's rate with them.
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.firePuts = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.firePuts;
      return put.apply(this, args);
    };
  });
  if (c.locale) {
    const session = await page.createCDPSession();
    await session.send("Emulation.setLocaleOverride", { locale: c.locale });
  }
  await page.goto(`http://127.0.0.1:${port}/fire.html${c.query}`);
  const text = (id) => page.$eval(`#${id}`, (e) => e.textContent).catch(() => null);

  if (c.message) {
    await until("the message box", () => page.$("#OK"));
    if ((await text("Message")) !== message) fail(`the message reads: ${await text("Message")}`);
    if (await page.$("#Picture1")) fail("a fire window is shown");
    await page.screenshot({ path: join(shots, `web-${c.name}.png`) });
    await page.click("#OK");
    await until("the end of the program", () => page.$("body[data-ended='0']"));
  } else {
    await until("the fire window", () => page.$("#Command1"));
    if ((await text("Command1")) !== "Start" || (await text("Label1")) !== "0 FPS") fail("not idle at start");
    const putsBefore = await page.evaluate(() => window.firePuts);
    const started = Date.now();
    await page.click("#Command1");
    await until("Stop on the button", async () => (await text("Command1")) === "Stop");
    await until("fire in the picture", async () => (await pictureMatches(page, c.format)).ok);
    await new Promise((r) => setTimeout(r, 1500));  // a short run
    await page.click("#Command1");
    const stopped = Date.now();
    const rate = new RegExp(`^\\d+\\${c.separator ?? "."}\\d\\d FPS$`);
    const label = await until("a rate in the label", async () => {
      const l = await text("Label1");
      return rate.test(l ?? "") && l;
    });
    if ((await text("Command1")) !== "Start") fail("Start is not back on the button");
    // Every frame reached the canvas: frames put / rate is the run's length
    // as the program measured it, within the time between the clicks.
    const puts = (await page.evaluate(() => window.firePuts)) - putsBefore;
    const inside = puts / parseFloat(label.replace(",", "."));
    const outside = (stopped - started) / 1000;
    if (!(inside >= outside - 0.4 && inside <= outside + 0.2))
      fail(`${puts} frames put at ${label} make ${inside.toFixed(2)} s, but the run took ${outside.toFixed(2)} s`);
    const check = await pictureMatches(page, c.format);
    if (!check.ok) fail(`the picture: ${check.report}`);
    // A run of exactly one frame (both clicks are queued before it starts):
    // it goes on from the fire as it was, so the picture stays alight.
    await page.$eval("#Command1", (b) => { b.click(); b.click(); });
    await until("the one-frame run's rate", async () => (await text("Label1")) !== label);
    const again = await pictureMatches(page, c.format);
    const lit = Number(/(\d+) lit,/.exec(again.report)?.[1] ?? 0);
    if (lit < 2000) fail(`the second run did not continue the fire: ${again.report}`);
    await page.screenshot({ path: join(shots, `web-${c.name}.png`) });
    await page.click(".fire-close");
    await until("the end of the program", () => page.$("body[data-ended='0']"));
    console.log(`${c.name}: ${label}, ${puts} frames put in ${outside.toFixed(2)} s, ${check.report}`);
  }
  if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  await page.close();
}

const profile = mkdtempSync(join(tmpdir(), "fire-chromium-"));
const { server, port } = await serve(webBuild);
const args = ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--disable-quic", `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses root without it
const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: true });
let failed = 0, passed = 0;
try {
  for (const c of cases) {
    try {
      await runCase(browser, port, c);
      ++passed;
    } catch (e) {
      ++failed;
      console.log(`FAIL ${c.name}: ${e.message}`);
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
