// The page as its users meet it beyond a run, in Chromium or Firefox: what it
// says when it cannot run, the web app it installs as and its offline copy,
// the fire's pixels at every common pixel ratio, and what a keyboard's or a
// screen reader's user is given in each of its states. What a browser's
// driver cannot give (Firefox's: the accessibility tree, a theme, a page
// without script, the install check) is left to the other.
//   node page_test.mjs chromium|firefox WEB-BUILD-DIR
import { cpSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launch } from "./browsers.mjs";
import { fail, newPage, pause, tally, until } from "./helpers.mjs";
import { decodePng } from "./png.mjs";
import { serve } from "./serve.mjs";

const [engine, webBuild] = process.argv.slice(2);
const site = join(webBuild, "site");
const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

// What keeps the page from running, and what it must say then, in its status
// line, within seconds (the page's script never runs: its note after 10 s).
const failures = [
  { name: "no wasm", missing: [".wasm"], kind: "fetch", words: /could not load its program \(fire\.wasm\)/ },
  { name: "no module", missing: ["/fire.js"], kind: "script", words: /could not load its program \(fire\.js\)/ },
  // A program cut short: not a policy's refusal, though the page waits a
  // moment for one (a browser may tell the policy after the error).
  { name: "damaged wasm", damaged: [".wasm"], kind: "compile", words: /fire\.wasm is damaged/ },
  { name: "policy without wasm", headers: { "Content-Security-Policy": "default-src 'self'" }, kind: "policy",
    words: /Content-Security-Policy does not allow WebAssembly.*'wasm-unsafe-eval'/ },
  { name: "sandbox", headers: { "Content-Security-Policy": "sandbox allow-scripts" }, kind: "sandbox",
    words: /in a frame that keeps it from loading its program\. Open it in a tab of its own/ },
  // A fault in the middle of a frame, as a trap is: thrown through the
  // program from the canvas put that it calls.
  { name: "fault while running", kind: "stopped", words: /The program stopped on an error\. Reload the page/,
    fault: true },
  { name: "no page script", missing: ["fire-page.js"], late: true },
  // With JavaScript off, only the note that says it is needed.
  { name: "no JavaScript", noScript: true },
];

async function failureCase(browser, c) {
  const hosted = await serve(site, { missing: c.missing ?? [], damaged: c.damaged ?? [], headers: c.headers ?? {} });
  const { page, errors } = await newPage(browser);
  try {
    if (c.fault) {
      await page.evaluateOnNewDocument(() => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        let frames = 0;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          if (++frames === 200) throw new WebAssembly.RuntimeError("unreachable");
          return put.apply(this, args);
        };
      });
    }
    if (c.noScript && (await page.disableScripts()) === null) return;
    await page.goto(`http://127.0.0.1:${hosted.port}/`);
    if (c.noScript) {
      await pause(500);
      const shown = await page.evaluate(() => [...document.querySelectorAll(".fire-note")]
        .filter((e) => e.offsetHeight > 0 && getComputedStyle(e).visibility !== "hidden").map((e) => e.textContent));
      if (shown.length !== 1 || !/needs JavaScript/.test(shown[0])) fail(`with JavaScript off the page shows: ${shown.join(" | ")}`);
      return;
    }
    if (c.late) {
      // Nothing of the page's own ran: after a while its note asks for a
      // reload, a status read out as it appears; until then it is out of the
      // accessibility tree.
      const inTree = async () => {
        const nodes = await page.accessibleNodes();
        return nodes ? nodes.some((n) => /If the fire does not appear/.test(n.name)) : null;
      };
      if ((await inTree()) === true) fail("the note for a page whose script never came is in the tree from the start");
      await pause(10500);
      const late = await page.$eval(".fire-late", (e) => [getComputedStyle(e).visibility, e.getAttribute("role")]);
      if (late[0] !== "visible" || late[1] !== "status")
        fail(`the note for a page whose script never came is not shown as a status (${late.join(", ")})`);
      if ((await inTree()) === false) fail("the note, shown, is not in the accessibility tree");
      return;
    }
    if (c.fault) {
      await until("the fire window", () => page.$("#Command1"));
      await page.click("#Command1");
    }
    const said = await until("the page's word", () => page.evaluate(() => {
      const note = document.getElementById("fire-status");
      return document.body.dataset.failed ? { kind: document.body.dataset.failed, text: note.textContent,
        shown: note.offsetHeight > 0, windows: document.querySelectorAll(".fire-window:not([hidden])").length,
        focused: document.activeElement === note } : null;
    }), 10);
    if (said.kind !== c.kind) fail(`told as "${said.kind}", not "${c.kind}": ${said.text}`);
    if (!c.words.test(said.text)) fail(`the page says: ${said.text}`);
    if (!said.shown || said.windows) fail(`the word is not what shows: ${JSON.stringify(said)}`);
    if (c.fault && !said.focused) fail("the word of a program that stopped does not take the focus");
    if (!errors.some((e) => e.startsWith(`fire: ${c.kind}:`))) fail(`the console has no detail: ${errors.join(" | ")}`);
  } finally {
    await page.close();
    hosted.server.close();
  }
}

// Installable, and once it has run, reloaded without its server at all
// (also at another of its addresses, with a query).
async function appCase(browser) {
  const hosted = await serve(site, { prefix: "/app/" });
  const { page, errors } = await newPage(browser);
  try {
    await page.goto(`http://127.0.0.1:${hosted.port}/app/`);
    await until("the fire window", () => page.$("#Command1"));
    if (page.engine === "chromium") {  // Firefox installs no web apps
      const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
      if (installabilityErrors.length) fail(`not installable: ${JSON.stringify(installabilityErrors)}`);
      const manifest = await page.send("Page.getAppManifest");
      if (manifest.errors.length) fail(`the manifest: ${JSON.stringify(manifest.errors)}`);
      const parsed = JSON.parse(manifest.data);
      const sizes = parsed.icons.map((i) => i.sizes).sort().join(" ");
      if (sizes !== "192x192 512x512" || parsed.display !== "standalone" || parsed.start_url !== "./")
        fail(`the manifest says: ${manifest.data}`);
    }
    await until("the offline copy", () => page.evaluate(async () => {
      const ready = await navigator.serviceWorker.ready;
      return ready.active?.state === "activated" && (await caches.keys()).length === 1;
    }));
    hosted.server.close();
    hosted.server.closeAllConnections();
    for (const query of ["", "?depth=16"]) {
      await page.goto(`http://127.0.0.1:${hosted.port}/app/${query}`);
      await until(`offline${query}: the fire window`, () => page.$("#Command1"), 15);
      const status = await page.$eval("#fire-status", (e) => e.textContent);
      if (status !== "") fail(`offline${query}, the page says: ${status}`);
    }
    if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  } finally {
    await page.close();
    hosted.server.close();
  }
}

// A run whose tab is hidden for most of its time (another tab in front):
// nothing is put on the canvas and the page's thread rests while hidden, and
// the run's rate is a visible run's. The canvas puts are counted from
// outside the program, by a wrapper of putImageData.
async function hiddenTabCase(browser, port) {
  const { page, errors } = await newPage(browser);
  let other = null;
  try {
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      let puts = 0;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        ++puts;
        return put.apply(this, args);
      };
      Object.defineProperty(window, "fireTestPuts", { get: () => puts });
    });
    await page.goto(`http://127.0.0.1:${port}/`);
    await until("the fire window", () => page.$("#Command1"));
    const label = () => page.$eval("#Label1", (e) => e.textContent);
    const run = async (between) => {
      const before = await label();
      await page.click("#Command1");
      await between();
      await page.click("#Command1");
      await until("the run's rate", async () => (await label()) !== before);
      return parseFloat(await label());
    };
    const visible = await run(() => pause(2000));
    const busy = () => page.busySeconds();
    let hidden = {};
    const rate = await run(async () => {
      await pause(500);
      other = await browser.newPage();
      await other.bringToFront();
      await until("the tab hidden", async () => (await page.evaluate(() => document.visibilityState)) === "hidden");
      await pause(300);
      const t0 = Date.now(), p0 = await page.evaluate(() => window.fireTestPuts), b0 = await busy();
      await pause(3000);
      const t1 = Date.now(), p1 = await page.evaluate(() => window.fireTestPuts), b1 = await busy();
      hidden = { puts: p1 - p0, core: (b1 - b0) / ((t1 - t0) / 1000) };
      await page.bringToFront();
      await until("the tab shown", async () => (await page.evaluate(() => document.visibilityState)) === "visible");
      await pause(500);
    });
    console.log(`hidden tab: ${hidden.puts} puts, ${hidden.core.toFixed(3)} of a core; the run's rate ${rate}, a visible run's ${visible}`);
    if (hidden.puts > 1) fail(`${hidden.puts} canvas puts while the tab was hidden`);
    if (!(hidden.core < 0.1)) fail(`the hidden tab used ${hidden.core.toFixed(2)} of a core`);
    if (!(rate <= 1.3 * visible && visible <= 1.3 * rate))
      fail(`the hidden run's rate ${rate} is not within 1.3x of a visible run's ${visible}`);
    if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  } finally {
    if (other) await other.close();
    await page.close();
  }
}

// The offline copy across deploys, on hosts of every kind: one row each.
// A host: its cache headers; a deploy: what the second build lacks. The
// site is served from a link that the test turns to the next build, as a
// deploy replaces a site's files.
const offlineRows = [
  { name: "update, no-cache host (as HOSTING.txt)", hosting: true },
  { name: "update, max-age on every file", headers: { "Cache-Control": "public, max-age=3600" } },
  { name: "update, Last-Modified only (stock nginx)", headers: { "Last-Modified": new Date(Date.now() - 86400000).toUTCString() } },
  { name: "update, no-store", headers: { "Cache-Control": "no-store" } },
  { name: "broken deploy, the program missing", hosting: true, broken: "missing" },
  { name: "broken deploy, the host answers 503", hosting: true, broken: "503" },
  { name: "the site's other pages are the network's", hosting: true, prefix: "/", other: true },
  { name: "a host without folder index", hosting: true, noIndex: true },
  // The folder's address without its slash, where the host's redirect to the
  // folder may be cached (HOSTING.txt): opened so online, then offline.
  { name: "the address without its slash", hosting: true, slashless: true },
  // A host that sends the folder on to its index.html.
  { name: "a host that redirects the folder to index.html", hosting: true, toIndex: true },
  { name: "under Trusted Types", hosting: true,
    headers: { "Content-Security-Policy": `${strictPolicy}; require-trusted-types-for 'script'` } },
];

// A copy of the site as the next build: its folder renamed, and the page
// and worker pointing at it. Returns the new build's name.
function nextBuild(from, to) {
  cpSync(from, to, { recursive: true });
  const build = readdirSync(to).find((n) => /^\d+\.\d+\.\d+-[0-9a-f]+$/.test(n));
  const next = `${build}0`;
  renameSync(join(to, build), join(to, next));
  for (const file of ["index.html", "sw.js"])
    writeFileSync(join(to, file), readFileSync(join(to, file), "utf8").replaceAll(build, next));
  return { build, next };
}

async function offlineCase(browser, row) {
  const scratch = mkdtempSync(join(tmpdir(), "fire-offline-"));
  const { build, next } = nextBuild(site, join(scratch, "next"));
  if (row.broken === "missing") rmSync(join(scratch, "next", next, "fire.wasm"));
  const current = join(scratch, "current");
  symlinkSync(resolve(site), current);
  const prefix = row.prefix ?? "/app/";
  const failing = [];
  const hosted = await serve(current, { prefix, hosting: row.hosting, headers: row.headers ?? {}, failing,
                                        index: row.noIndex ? "no-index.html" : "index.html", redirects: {
                                          ...(row.slashless ? { [prefix.slice(0, -1)]: { status: 301, to: prefix,
                                            headers: { "Cache-Control": "public, max-age=31536000" } } } : {}),
                                          ...(row.toIndex ? { [prefix]: { status: 302, to: `${prefix}index.html` } } : {}) },
                                        pages: row.other ? { "/other.html": "<!doctype html><title>Other</title><p>Another page</p>" } : {} });
  const { page, errors } = await newPage(browser);
  const address = `http://127.0.0.1:${hosted.port}${row.slashless ? prefix.slice(0, -1) : prefix}${row.noIndex ? "index.html" : ""}`;
  const kept = () => page.evaluate(async () => (await caches.keys()).map((k) => k.split(" ").pop()));
  const shows = () => page.evaluate(() => {
    const sheet = document.querySelector("link[rel=stylesheet]");
    return { build: sheet ? sheet.getAttribute("href").split("/")[0] : "", fire: !!document.getElementById("Command1"),
             status: document.getElementById("fire-status")?.textContent ?? "" };
  });
  try {
    await page.goto(address);
    await until("the fire window", () => page.$("#Command1"));
    // The copy stored and its worker in charge (the copy is there a moment
    // before the worker takes over).
    const inCharge = () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && registration.active.state === "activated");
    });
    await until("the first build's copy", async () => (await kept()).join() === build && (await inCharge()));
    if (!row.other) {
      // The deploy, then visits online: the new build's copy once it is
      // whole, or the last whole copy kept.
      rmSync(current);
      symlinkSync(join(scratch, "next"), current);
      if (row.broken === "503") failing.push(".wasm");
      const wanted = row.broken ? build : next;
      await page.goto(address);
      await until(`the kept copy: ${wanted}`, async () => {
        if (row.broken) await pause(3000);  // time for the broken build's worker to try, and fail
        return (await kept()).join() === wanted;
      });
      await page.goto(address);
      await until("the fire window online", () => page.$("#Command1"));
      const online = await shows();
      if (online.build !== wanted || /could not|error/i.test(online.status))
        fail(`online after the deploy the page shows ${JSON.stringify(online)}, not build ${wanted}`);
    }
    hosted.server.close();
    hosted.server.closeAllConnections();
    await page.goto(address);
    await until("the fire window offline", () => page.$("#Command1"), 15);
    const offline = await shows();
    const wanted = row.other || row.broken ? build : next;
    if (offline.build !== wanted || offline.status !== "") fail(`offline the page shows ${JSON.stringify(offline)}`);
    if (row.other) {
      await page.goto(`http://127.0.0.1:${hosted.port}/other.html`).catch(() => {});
      if (await page.$("#fire-desktop").catch(() => false)) fail("another page of the site was answered with the fire page");
    }
    const real = errors.filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED|status of 50[0-9]|status of 404/.test(e));
    if (real.length) fail(`errors in the console: ${real.join(" | ")}`);
  } finally {
    // The origin's worker and copies go with the row: a later row's server
    // may get the same port.
    await page.clearOrigin(`http://127.0.0.1:${hosted.port}`)?.catch(() => {});
    await page.close();
    hosted.server.close();
    rmSync(scratch, { recursive: true, force: true });
  }
}

// At each ratio the fire's pixels on the screen are k × k of its screen
// pixels, every one: each pixel of the canvas is compared with its block in a
// screenshot at the screen's resolution.
const ratios = [1, 1.25, 2, 2.625, 2.75, 3];
const viewports = [{ width: 412, height: 823 }, { width: 1280, height: 800 }];

async function pixelsCase(browser, port, viewport, ratio) {
  const { page, errors } = await newPage(browser, { ...viewport, ratio });
  try {
    await page.goto(`http://127.0.0.1:${port}/`);
    await until("the fire window", () => page.$("#Command1"));
    await page.click("#Command1");
    await until("fire in the picture", () => page.evaluate(() =>
      document.getElementById("Picture1").getContext("2d").getImageData(0, 50, 100, 1).data.some((v, i) => i % 4 < 3 && v)));
    await page.click("#Command1");
    await until("the run's rate", async () => /\d FPS$/.test(await page.$eval("#Label1", (e) => e.textContent)) &&
      (await page.$eval("#Command1", (e) => e.textContent)) === "Start");
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById("Picture1");
      const r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, pixels: Number(canvas.closest(".fire-window").dataset.pixels),
               data: Array.from(canvas.getContext("2d").getImageData(0, 0, 100, 100).data) };
    });
    const shot = decodePng(await page.screenshotData());
    // On whole screen pixels, within what the layout's own units leave
    // (Firefox keeps positions in 60ths of a CSS pixel, and scales them in
    // floating point): the screenshot below is the judge of every pixel.
    const k = shown.pixels, x0 = Math.round(shown.left * ratio), y0 = Math.round(shown.top * ratio);
    if (k < 1 || Math.abs(shown.left * ratio - x0) > 0.05 || Math.abs(shown.top * ratio - y0) > 0.05)
      fail(`the picture stands at ${shown.left * ratio}, ${shown.top * ratio} screen pixels, ${k} to a pixel`);
    let wrong = 0, first = "";
    for (let j = 0; j < 100; ++j) for (let i = 0; i < 100; ++i) for (let v = 0; v < k; ++v) for (let u = 0; u < k; ++u) {
      const [r, g, b] = shot.rgb(x0 + i * k + u, y0 + j * k + v);
      const at = 4 * (j * 100 + i);
      if (r !== shown.data[at] || g !== shown.data[at + 1] || b !== shown.data[at + 2]) {
        if (!wrong++) first = `pixel ${i},${j} at its screen pixel ${u},${v}`;
      }
    }
    if (wrong) fail(`${wrong} screen pixels are not their fire pixel's (the first: ${first}), at ${k} to a pixel`);
    if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
    return k;
  } finally {
    await page.close();
  }
}

// WCAG's contrast of two computed colours (rgb() or rgba() over white).
function contrastIn(page) {
  return page.evaluate(() => {
    const parse = (c) => c.match(/[\d.]+/g).slice(0, 3).map(Number);
    const lum = (c) => {
      const [r, g, b] = parse(c).map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    // Each: what it is, its colour, what it stands on, the least it needs.
    const pairs = [];
    const page = getComputedStyle(document.body).backgroundColor;
    const add = (what, colour, on, least) => pairs.push({ what, value: ratio(colour, on), least });
    if (document.querySelector("#Command1")) {
      const card = style(".fire-window:not([hidden])").backgroundColor;
      add("the caption", style(".fire-window:not([hidden]) .fire-title").color, card, 4.5);
      add("the close box", style(".fire-window:not([hidden]) .fire-close").color, card, 3);
      add("the button's text", style("#Command1").color, style("#Command1").backgroundColor, 4.5);
      add("the button's edge", style("#Command1").borderTopColor, card, 3);
      add("the rate", style("#Label1").color, card, 4.5);
    }
    if (document.querySelector("#OK")) {
      const dialog = style(".fire-dialog").backgroundColor;
      add("the message", style("#Message").color, dialog, 4.5);
      add("the message's icon", style(".fire-info").backgroundColor, dialog, 3);
      add("the icon's letter", style(".fire-info").color, style(".fire-info").backgroundColor, 4.5);
      add("OK's text", style("#OK").color, style("#OK").backgroundColor, 4.5);
      add("OK's edge", style("#OK").borderTopColor, dialog, 3);
    }
    const note = document.getElementById("fire-status");
    if (note.textContent) add("the status line", getComputedStyle(note).color, page, 4.5);
    return pairs.filter((p) => p.value < p.least).map((p) => `${p.what} ${p.value.toFixed(2)}:1`);
  });
}

// The tree's heading, the window named "Fire" once, and the close box named
// once.
function checkTree(nodes) {
  if (!nodes.some((n) => n.role === "heading" && n.level === 1 && n.name === "Fire")) fail("no heading of level 1");
  // The window is "Fire" once, as a region (its picture an image of that
  // name); its caption bar's text is not read again beside the heading's.
  // (The document's title and the text's own boxes are not read as such.)
  const named = nodes.filter((n) => n.name === "Fire" && !["RootWebArea", "InlineTextBox"].includes(n.role))
    .map((n) => n.role).sort();
  if (JSON.stringify(named) !== JSON.stringify(["StaticText", "heading", "image", "region"]))
    fail(`"Fire" is read as ${named.join(", ")}`);
  const close = nodes.find((n) => n.role === "button" && n.name === "Close");
  if (!close || close.description) fail(`the close box is told as ${JSON.stringify(close)}`);
}

// What a keyboard's and a screen reader's user meet: the page's heading, the
// close box named once, no ring until a key is pressed and then a whole one,
// the contrast of everything in both themes, the end told and focused, and
// nothing of the program's on the page's window.
async function accessCase(browser, port, scheme) {
  const { page, errors } = await newPage(browser);
  try {
    if ((await page.setColorScheme(scheme)) === null && scheme !== "light") return;
    await page.evaluateOnNewDocument(() => {
      window.fireNamesBefore = Object.getOwnPropertyNames(window);
    });
    await page.goto(`http://127.0.0.1:${port}/`);
    await until("the fire window", () => page.$("#Command1"));
    const nodes = (await page.accessibleNodes()) ?? [];
    if (page.engine === "chromium") checkTree(nodes);
    const ring = (selector) => page.$eval(selector, (e) => {
      const s = getComputedStyle(e);
      return { focused: document.activeElement === e, style: s.outlineStyle, width: parseFloat(s.outlineWidth),
               offset: parseFloat(s.outlineOffset) };
    });
    const first = await ring("#Command1");
    if (!first.focused || first.style !== "none") fail(`on load: ${JSON.stringify(first)} (focused, without a ring)`);
    const caption = () => page.$eval("#Command1", (e) => e.textContent);
    await page.click("#Command1");
    await until("Stop on the button", async () => (await caption()) === "Stop");
    await page.click("#Command1");
    await until("a run's rate", async () => (await caption()) === "Start" &&
      /\d FPS$/.test(await page.$eval("#Label1", (e) => e.textContent)));
    if ((await ring("#Command1")).style !== "none") fail("a click rings the button");
    // Shift+Tab from Start is the close box, before it in the window.
    await page.press("Tab", { shift: true });
    const keyed = await ring(".fire-window:not([hidden]) .fire-close");
    // Inside its own box: the window's edge cannot cut it.
    if (!keyed.focused || keyed.style !== "solid" || keyed.offset > -keyed.width)
      fail(`the close box from the keyboard: ${JSON.stringify(keyed)} (a ring inside its box)`);
    const low = await contrastIn(page);
    if (low.length) fail(`too little contrast: ${low.join(", ")}`);
    const added = await page.evaluate(() =>
      Object.getOwnPropertyNames(window).filter((n) => !window.fireNamesBefore.includes(n) && n !== "fireNamesBefore"));
    if (added.length) fail(`the page's window has new names: ${added.join(" ")}`);
    await page.click(".fire-window:not([hidden]) .fire-close");
    const over = () => page.evaluate(() => document.body.dataset.ended !== undefined && {
      focused: document.activeElement.id, text: document.activeElement.textContent,
      inMain: !!document.activeElement.closest("main"), live: document.activeElement.getAttribute("role") });
    const state = () => page.evaluate(() => ({ button: document.getElementById("Command1")?.textContent,
      label: document.getElementById("Label1")?.textContent, status: document.getElementById("fire-status").textContent }));
    const end = await until("the end", over).catch(async (e) =>
      fail(`${e.message}, with ${JSON.stringify(await state())} and ${errors.join(" | ")}`));
    if (end.focused !== "fire-status" || !/has ended/.test(end.text) || !end.inMain || end.live !== "status")
      fail(`after the end: ${JSON.stringify(end)}`);
    const ended = await contrastIn(page);
    if (ended.length) fail(`after the end, too little contrast: ${ended.join(", ")}`);
    // The message box, in this theme.
    await page.goto(`http://127.0.0.1:${port}/?depth=8`);
    await until("the message box", () => page.$("#OK"));
    const boxed = await contrastIn(page);
    if (boxed.length) fail(`the message box, too little contrast: ${boxed.join(", ")}`);
    if (errors.length) fail(`errors in the console: ${errors.join(" | ")}`);
  } finally {
    await page.close();
  }
}

const hosted = await serve(site, { headers: { "Content-Security-Policy": strictPolicy } });
const browser = await launch(engine);
const counts = tally();
try {
  for (const c of failures) await counts.attempt(c.name, () => failureCase(browser, c));
  await counts.attempt("web app", () => appCase(browser));
  await counts.attempt("hidden tab", () => hiddenTabCase(browser, hosted.port));
  for (const row of offlineRows) await counts.attempt(`offline: ${row.name}`, () => offlineCase(browser, row));
  for (const viewport of viewports) {
    const sizes = [];
    for (const ratio of ratios) {
      await counts.attempt(`pixels ${viewport.width}x${viewport.height} at ${ratio}`, async () =>
        sizes.push(`${ratio}: ${await pixelsCase(browser, hosted.port, viewport, ratio)}`));
    }
    console.log(`pixels ${viewport.width}x${viewport.height}: screen pixels to a fire pixel at each ratio ${sizes.join(", ")}`);
  }
  for (const scheme of ["light", "dark"]) await counts.attempt(`access ${scheme}`, () => accessCase(browser, hosted.port, scheme));
} finally {
  await browser.close();
  hosted.server.close();
}
console.log(`page (${engine}): ${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);
