// A small driver for headless Firefox over WebDriver BiDi, with the same
// pages as chromium.mjs (script, clicks, keys, screenshots, the console's
// errors) and nothing to install beyond Debian's firefox-esr and node. Each
// page is a tab in a user context of its own, so that its origin's storage
// (an offline copy, a service worker) goes with it. What BiDi does not give
// (the accessibility tree, a theme, a page without script) is null here, and
// a test leaves that part to Chromium.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BrowserBase, Calls, PageBase, browserPath } from "./page_base.mjs";
import { connect } from "./websocket.mjs";

const kStartSeconds = 60;

export const firefoxPath = () => browserPath("FIREFOX", ["firefox-esr", "firefox"]);

// A profile that starts straight into a page: no first run, no updates, no
// calls home.
const kPrefs = {
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "browser.aboutwelcome.enabled": false,
  "browser.newtabpage.enabled": false,
  "browser.tabs.warnOnClose": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.reportingpolicy.firstRun": false,
  "app.update.disabledForTesting": true,
  "extensions.update.enabled": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "dom.disable_open_during_load": false,
};

class Connection {
  constructor(socket) {
    this.socket = socket;
    this.calls = new Calls();
    this.listeners = new Map();  // context -> (method, params) => void
    socket.onmessage = (text) => this.receive(JSON.parse(text));
    socket.onclose = () => this.calls.failAll("the browser went away");
  }

  receive(message) {
    if (message.id !== undefined) {
      this.calls.settle(message.id, message.type === "error" && `${message.error}: ${message.message}`, message.result);
    } else if (message.method) {
      const params = message.params ?? {};
      const context = params.context ?? params.source?.context ?? "";
      this.listeners.get(context)?.(message.method, params);
    }
  }

  send(method, params = {}) {
    return this.calls.call(method, (id) => this.socket.send(JSON.stringify({ id, method, params })));
  }
}

// WebDriver's names of the keys that are not text.
const kKeys = { Escape: "\uE00C", Enter: "\uE007", Tab: "\uE004", Shift: "\uE008", Control: "\uE009", " ": " " };

export class Page extends PageBase {
  constructor(connection, context, userContext, pid) {
    super();
    this.engine = "firefox";
    this.pid = pid;
    this.connection = connection;
    this.context = context;
    this.userContext = userContext;
    this.errors = [];  // console errors and uncaught errors, as text
    this.logs = [];  // the console's other lines
    connection.listeners.set(context, (method, params) => {
      if (method !== "log.entryAdded") return;
      const text = params.text ?? (params.args ?? []).map((a) => a.value ?? "").join(" ");
      if (params.level === "error") this.errors.push(text ?? "");
      else this.logs.push(text ?? "");
    });
  }

  send(method, params) {
    return this.connection.send(method, params);
  }

  evaluateOnNewDocument(fn) {
    return this.send("script.addPreloadScript", { functionDeclaration: `() => { (${fn})(); }`, contexts: [this.context] });
  }

  setViewport({ width, height, ratio = 1 }) {
    return this.send("browsingContext.setViewport", { context: this.context, viewport: { width, height },
                                                      devicePixelRatio: ratio });
  }

  setLocale(locale) {
    return this.send("emulation.setLocaleOverride", { locale, contexts: [this.context] });
  }

  setColorScheme() {
    return null;
  }

  disableScripts() {
    return null;
  }

  async goto(url) {
    await this.send("browsingContext.navigate", { context: this.context, url, wait: "complete" });
  }

  // The value of fn(...args) in the page (JSON values only).
  async evaluate(fn, ...args) {
    const result = await this.send("script.callFunction", {
      functionDeclaration: `async (...a) => JSON.stringify(await (${fn})(...a.map((v) => JSON.parse(v))))`,
      arguments: args.map((a) => ({ type: "string", value: JSON.stringify(a) })),
      target: { context: this.context }, awaitPromise: true, resultOwnership: "none",
    });
    if (result.type === "exception") {
      const details = result.exceptionDetails;
      throw new Error(details.text ?? details.exception?.value ?? "an exception in the page");
    }
    return result.result.type === "string" ? JSON.parse(result.result.value) : undefined;
  }

  pressAt(x, y) {
    return this.send("input.performActions", { context: this.context, actions: [{
      type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }, { type: "pointerDown", button: 0 },
                { type: "pointerUp", button: 0 }],
    }] });
  }

  // A key pressed and let go, with Shift held if asked.
  async press(key, { shift = false } = {}) {
    const value = kKeys[key] ?? key;
    const actions = [{ type: "keyDown", value }, { type: "keyUp", value }];
    if (shift) actions.unshift({ type: "keyDown", value: kKeys.Shift }), actions.push({ type: "keyUp", value: kKeys.Shift });
    await this.send("input.performActions", { context: this.context, actions: [{ type: "key", id: "keyboard", actions }] });
    await this.send("input.releaseActions", { context: this.context });
  }

  bringToFront() {
    return this.send("browsingContext.activate", { context: this.context });
  }

  // The CPU seconds of the browser's processes so far, all of them: a tab's
  // own thread is not told apart over BiDi.
  busySeconds() {
    return processTreeSeconds(this.pid);
  }

  async screenshotData() {
    const { data } = await this.send("browsingContext.captureScreenshot", { context: this.context });
    return Buffer.from(data, "base64");
  }


  accessibleNodes() {
    return null;
  }

  // The page's storage goes with its user context, on close.
  clearOrigin() {
    return null;
  }

  async close() {
    this.connection.listeners.delete(this.context);
    await this.send("browsingContext.close", { context: this.context }).catch(() => {});
    await this.send("browser.removeUserContext", { userContext: this.userContext }).catch(() => {});
  }
}

export class Browser extends BrowserBase {
  constructor(child, connection, profile) {
    super("firefox", "browser.close", child, connection, profile);
  }

  async newPage() {
    const { userContext } = await this.connection.send("browser.createUserContext", {});
    const { context } = await this.connection.send("browsingContext.create", { type: "tab", userContext });
    return new Page(this.connection, context, userContext, this.child.pid);
  }
}

// utime + stime of a process and every process under it, in seconds.
export function processTreeSeconds(root) {
  const ticks = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;
  const children = new Map();
  const times = new Map();
  for (const pid of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    let stat;
    try { stat = readFileSync(`/proc/${pid}/stat`, "utf8"); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(pid));
    times.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticks);
  }
  let total = 0;
  for (const queue = [root]; queue.length; ) {
    const pid = queue.pop();
    total += times.get(pid) ?? 0;
    queue.push(...(children.get(pid) ?? []));
  }
  return total;
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "fire-firefox-"));
  writeFileSync(join(profile, "user.js"),
    Object.entries(kPrefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(""));
  const child = spawn(firefoxPath(), ["--headless", "--no-remote", "--remote-debugging-port=0", "--profile", profile,
                                      "about:blank"], { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" } });
  // Unlike Chromium on its pipe, Firefox outlives a test that ends without
  // closing it (an uncaught error): it goes with the test.
  const orphaned = () => child.kill("SIGKILL");
  process.once("exit", orphaned);
  child.once("exit", () => process.removeListener("exit", orphaned));
  let said = "";
  child.stderr.on("data", (chunk) => (said = (said + chunk).slice(-4000)));
  let ended = null;
  child.once("exit", (code) => (ended = code));
  // The browser writes the port it listens on into its profile.
  const portFile = join(profile, "WebDriverBiDiServer.json");
  const end = Date.now() + kStartSeconds * 1000;
  let port = 0;
  while (!port) {
    if (ended !== null) throw new Error(`firefox ended (status ${ended}): ${said}`);
    if (Date.now() > end) { child.kill("SIGKILL"); throw new Error(`firefox did not start its WebDriver BiDi: ${said}`); }
    if (existsSync(portFile)) {
      try { port = JSON.parse(readFileSync(portFile, "utf8")).ws_port; } catch { /* still being written */ }
    }
    if (!port) await new Promise((r) => setTimeout(r, 100));
  }
  const connection = new Connection(await connect(`http://127.0.0.1:${port}/session`));
  await connection.send("session.new", { capabilities: {} });
  await connection.send("session.subscribe", { events: ["log.entryAdded"] });
  return new Browser(child, connection, profile);
}
