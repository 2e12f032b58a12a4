// The fire's page in a real browser, headless: Debian's Chromium over its
// DevTools pipe (chromium.mjs) or Firefox ESR over WebDriver BiDi
// (firefox.mjs); the page served from 127.0.0.1. One case a row of the tables.
//   node browser_test.mjs chromium|firefox WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR
import { spawnSync } from "node:child_process";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "./browsers.mjs";
import { countFrames, fail, framesDrawn, newPage, pause, tally, until } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [engine, webBuild, pictureCheck, shots] = process.argv.slice(2);
const shot = (name) => join(shots, engine === "chromium" ? `web-${name}.png` : `web-${engine}-${name}.png`);
const site = join(webBuild, "site");  // what the web zip holds
const message = "This program must run at a minimum of 16-bit color (65535)";
// The policy that a strict static host sets: the page must need no more.
const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";
// A run: Start, fire, Stop, a rate. Both headless browsers' screen.colorDepth
// is 24. The default run is long enough to count the frames the browser
// draws during it: the screen's rate, 60 a second here.
const cases = [
  { name: "default", query: "", format: 24, accessible: true, drawn: 50 },
  { name: "depth32", query: "?depth=32", format: 32 },
  { name: "depth16", query: "?depth=16", format: 16 },
  { name: "depth8", query: "?depth=8", message: true },
  { name: "depth8-phone", query: "?depth=8", message: true, viewport: { width: 375, height: 667 }, closeWith: "Escape" },
  // Screens deeper than 24 bits (30 on some Macs, 48) and between 16 and 24:
  // the canvas holds 8 bits a channel, so the 32-bit window.
  { name: "depth30", query: "?depth=30", format: 32 },
  { name: "depth48", query: "?depth=48", format: 32 },
  { name: "depth18", query: "?depth=18", format: 32 },
  { name: "de-DE", query: "", format: 24, locale: "de-DE", separator: "," },
  // A phone: after a run, the widened window still fits, close box and all.
  { name: "phone", query: "", format: 24, viewport: { width: 375, height: 667 }, fits: true },
  // The zip's site from a sub-folder of a server under the strict policy.
  { name: "site", query: "", format: 24, site: true },
];
// Values of ?depth and ?zoom no screen or user means: the page opens as it
// would without them (the browser's depth, the zoom that fits), with no error.
const opens = [
  ...["65552", "65560", "99999", "-5", "0", "49", "abc", "16.5", ""].map((d) => ({ query: `?depth=${d}`, depth: 24 })),
  ...["1000", "0", "-2", "1.5", "abc", ""].map((z) => ({ query: `?zoom=${z}`, depth: 24, zoom: "fits" })),
  { query: "?zoom=2", depth: 24, zoom: 2 },
  { query: "?depth=16&zoom=1", depth: 16, zoom: 1 },
];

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

// Whether the accessibility tree has a node of this role and name (yes where
// the browser's driver gives no tree: Chromium's runs check it).
async function hasAccessible(page, role, name) {
  const nodes = await page.accessibleNodes();
  return !nodes || nodes.some((n) => n.role === role && n.name === name);
}

// The shown window's zoom, whether it and its close box lie inside the
// viewport, and whether the page scrolls sideways.
function windowFit(page) {
  return page.evaluate(() => {
    const box = document.querySelector(".fire-window:not([hidden])");
    const close = box.querySelector(".fire-close").getBoundingClientRect();
    const rect = box.getBoundingClientRect();
    const width = document.documentElement.clientWidth;
    return {
      zoom: Number(box.dataset.zoom),
      inside: rect.left >= 0 && rect.right <= width && rect.bottom <= window.innerHeight && close.right <= width,
      scrolls: document.documentElement.scrollWidth > width,
    };
  });
}

async function runCase(browser, ports, c) {
  const { page, errors } = await newPage(browser, c.viewport);
  // Counts the pictures put into canvases, to compare a run's rate with them.
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.firePuts = 0;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.firePuts;
      return put.apply(this, args);
    };
  });
  if (c.locale) await page.setLocale(c.locale);
  await page.goto(c.site ? `http://127.0.0.1:${ports.site}/some/folder/${c.query}`
                         : `http://127.0.0.1:${ports.build}/${c.query}`);
  const text = (id) => page.$eval(`#${id}`, (e) => e.textContent).catch(() => null);

  if (c.message) {
    await until("the message box", () => page.$("#OK"));
    if ((await text("Message")) !== message) fail(`the message reads: ${await text("Message")}`);
    if (await page.$("#Picture1")) fail("a fire window is shown");
    const dialog = await page.$eval(".fire-dialog", (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, right: r.right, width: document.documentElement.clientWidth };
    });
    if (dialog.left < 0 || dialog.right > dialog.width) fail(`the message box does not fit: ${JSON.stringify(dialog)}`);
    if (!(await hasAccessible(page, "dialog", "Invalid Colormode")))
      fail("the message box is no dialog named by its caption");
    await page.screenshot(shot(c.name));
    const icon = await page.$eval(".fire-info", (e) => e.getAttribute("aria-hidden"));
    if (icon !== "true") fail("the message's icon is read out");
    if (c.closeWith) {
      await page.press(c.closeWith);
    } else {
      await page.click("#OK");
    }
    await until("the end of the program", () => page.$("body[data-ended='0']"));
  } else {
    await until("the fire window", () => page.$("#Command1"));
    if ((await text("Command1")) !== "Start" || (await text("Label1")) !== "0 FPS") fail("not idle at start");
    if (c.accessible) {
      for (const [role, name] of [["button", "Start"], ["button", "Close"], ["image", "Fire"], ["region", "Fire"]])
        if (!(await hasAccessible(page, role, name))) fail(`no ${role} named "${name}"`);
      const live = await page.$eval("#Label1", (e) => e.getAttribute("aria-live"));
      if (live !== "polite") fail(`the rate's label is no polite live region (aria-live ${live})`);
      const describer = await page.$eval("#Command1", (e) => {
        const id = e.getAttribute("aria-describedby");
        return id && document.getElementById(id) ? document.getElementById(id).textContent : null;
      });
      if (describer !== "0 FPS") fail(`the button is not described by the rate's label (${describer})`);
    }
    const putsBefore = await page.evaluate(() => window.firePuts);
    // Where the button and the picture stand on the page, to compare after the run.
    const places = () => page.evaluate(() => {
      const at = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.width]; };
      const client = document.querySelector(".fire-window:not([hidden]) .fire-client").getBoundingClientRect();
      return { button: at("Command1"), picture: at("Picture1"), client: [client.left, client.width] };
    });
    const before = await places();
    await countFrames(page);
    const started = Date.now();
    await page.click("#Command1");
    await until("Stop on the button", async () => (await text("Command1")) === "Stop");
    await until("fire in the picture", async () => (await pictureMatches(page, c.format)).ok);
    const drawnFrom = { frames: await framesDrawn(page), at: Date.now() };
    await pause(c.drawn ? 3000 : 1500);  // a short run
    const drawn = ((await framesDrawn(page)) - drawnFrom.frames) / ((Date.now() - drawnFrom.at) / 1000);
    await page.click("#Command1");
    const stopped = Date.now();
    if (c.drawn && !(drawn >= c.drawn)) fail(`the browser drew ${drawn.toFixed(1)} frames a second during the run`);
    const rate = new RegExp(`^\\d+\\${c.separator ?? "."}\\d\\d FPS$`);
    const label = await until("a rate in the label", async () => {
      const l = await text("Label1");
      return rate.test(l ?? "") && l;
    });
    if ((await text("Command1")) !== "Start") fail("Start is not back on the button");
    // A rate that widened the window moved neither the button (under the
    // pointer) nor the picture off the middle.
    const after = await places();
    if (after.button.some((v, i) => Math.abs(v - before.button[i]) > 0.5))
      fail(`the button moved from ${before.button} to ${after.button}`);
    const margins = (p) => (p.client[0] + p.client[1] - p.picture[0] - p.picture[2]) - (p.picture[0] - p.client[0]);
    const zoom = (await windowFit(page)).zoom;  // one window pixel of rounding in the halving
    if (Math.abs(margins(after) - margins(before)) > zoom + 0.5)
      fail(`the picture is off the middle: right less left margin ${margins(before)} before the run, ${margins(after)} after`);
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
    if (c.fits) {
      const fit = await windowFit(page);
      if (!fit.inside || fit.scrolls) fail(`after a run the window does not fit: ${JSON.stringify(fit)}`);
    }
    await page.screenshot(shot(c.name));
    await page.click(".fire-close");
    await until("the end of the program", () => page.$("body[data-ended='0']"));
    if (await page.$("#Command1, #Label1, #Picture1")) fail("the ended program's controls still have their ids");
    console.log(`${c.name}: ${label}, ${puts} frames put in ${outside.toFixed(2)} s, ${drawn.toFixed(1)} drawn a second, ${check.report}`);
  }
  if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  await page.close();
}

async function opensCase(browser, ports, c, fitting) {
  const { page, errors } = await newPage(browser);
  await page.goto(`http://127.0.0.1:${ports.build}/${c.query}`);
  await until("the fire window", () => page.$("#Command1"));
  const depth = await page.evaluate(() => Number(document.documentElement.dataset.depth));
  if (depth !== c.depth) fail(`depth ${depth}, not ${c.depth}`);
  const fit = await windowFit(page);
  if (!fit.inside || fit.scrolls) fail(`the window does not fit: ${JSON.stringify(fit)}`);
  const zoom = c.zoom === "fits" ? fitting : c.zoom;
  if (zoom !== undefined && fit.zoom !== zoom) fail(`zoom ${fit.zoom}, not ${zoom}`);
  if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  await page.close();
  return fit.zoom;
}

// Opened from disk, the page cannot load its program: it says so, readably.
async function fileCase(browser) {
  const { page, errors } = await newPage(browser);
  await page.goto(pathToFileURL(resolve(site, "index.html")).href);
  const note = await until("the page's note", () =>
    page.$eval("#fire-status", (e) => (e.textContent.includes("web server") ? e.textContent : null)));
  if (await page.$("#Command1")) fail("a window opened from a file");
  const visible = await page.$eval("#fire-status", (e) => !e.hidden && e.offsetHeight > 0);
  if (!visible) fail("the note is not shown");
  if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  await page.close();
  return note;
}

const build = await serve(site);
const hosted = await serve(site, { prefix: "/some/folder/", headers: { "Content-Security-Policy": strictPolicy } });
const ports = { build: build.port, site: hosted.port };
const browser = await launch(engine);
const counts = tally();
const attempt = counts.attempt;
try {
  for (const c of cases) await attempt(c.name, () => runCase(browser, ports, c));
  let fitting;
  await attempt("zoom that fits", async () => {
    fitting = await opensCase(browser, ports, { query: "", depth: 24 });
  });
  for (const c of opens) await attempt(`opens ${c.query}`, () => opensCase(browser, ports, c, fitting));
  await attempt("file", async () => console.log(`file: ${await fileCase(browser)}`));
} finally {
  await browser.close();
  build.server.close();
  hosted.server.close();
}
console.log(`browser (${engine}): ${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);
