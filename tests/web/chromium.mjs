// A small driver for headless Chromium over its DevTools pipe: what the page's
// tests need (pages, script, clicks, screenshots, the accessibility tree, the
// console's errors) with nothing to install beyond Debian's chromium and node.
// Chromium reads the protocol's messages on descriptor 3 and writes on 4, each
// a JSON text ended by a NUL byte.
import { spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { BrowserBase, Calls, PageBase, browserPath } from "./page_base.mjs";

export const chromiumPath = () => browserPath("CHROMIUM", ["chromium", "chromium-browser"]);

class Connection {
  constructor(toBrowser, fromBrowser) {
    this.toBrowser = toBrowser;
    this.calls = new Calls();
    this.listeners = new Map();  // sessionId -> (method, params) => void
    let pending = "";
    fromBrowser.setEncoding("utf8");
    fromBrowser.on("data", (chunk) => {
      pending += chunk;
      for (let end; (end = pending.indexOf("\0")) >= 0; ) {
        const text = pending.slice(0, end);
        pending = pending.slice(end + 1);
        this.receive(JSON.parse(text));
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) this.calls.settle(message.id, message.error?.message, message.result);
    else this.listeners.get(message.sessionId ?? "")?.(message.method, message.params);
  }

  send(method, params = {}, sessionId) {
    return this.calls.call(method, (id) => {
      const message = { id, method, params };
      if (sessionId) message.sessionId = sessionId;
      this.toBrowser.write(JSON.stringify(message) + "\0");
    });
  }
}

export class Page extends PageBase {
  constructor(connection, targetId, sessionId) {
    super();
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.engine = "chromium";
    this.errors = [];  // console errors, uncaught errors and refused loads, as text
    this.logs = [];  // the console's other lines
    this.loaded = null;
    connection.listeners.set(sessionId, (method, params) => {
      if (method === "Runtime.consoleAPICalled") {
        const text = params.args.map((a) => a.value ?? a.description ?? "").join(" ");
        (params.type === "error" ? this.errors : this.logs).push(text);
      }
      if (method === "Runtime.exceptionThrown")
        this.errors.push(params.exceptionDetails.exception?.description ?? params.exceptionDetails.text);
      if (method === "Log.entryAdded" && params.entry.level === "error") this.errors.push(params.entry.text);
      if (method === "Page.loadEventFired" && this.loaded) this.loaded();
    });
  }

  send(method, params) {
    return this.connection.send(method, params, this.sessionId);
  }

  async start() {
    await Promise.all([this.send("Page.enable"), this.send("Runtime.enable"), this.send("Log.enable")]);
  }

  // Runs `fn` in every document this page loads, before the page's scripts.
  evaluateOnNewDocument(fn) {
    return this.send("Page.addScriptToEvaluateOnNewDocument", { source: `(${fn})();` });
  }

  setViewport({ width, height, ratio = 1 }) {
    return this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: false });
  }

  setLocale(locale) {
    return this.send("Emulation.setLocaleOverride", { locale });
  }

  setColorScheme(scheme) {
    return this.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-color-scheme", value: scheme }] });
  }

  disableScripts() {
    return this.send("Emulation.setScriptExecutionDisabled", { value: true });
  }

  // Navigates and waits for the load event.
  async goto(url) {
    const loaded = new Promise((resolve) => (this.loaded = resolve));
    const result = await this.send("Page.navigate", { url });
    if (result.errorText) throw new Error(`cannot open ${url}: ${result.errorText}`);
    await Promise.race([loaded, new Promise((resolve) => setTimeout(resolve, 30000))]);
    this.loaded = null;
  }

  // The value of fn(...args) in the page (JSON values only).
  async evaluate(fn, ...args) {
    const expression = `(${fn})(${args.map((a) => JSON.stringify(a)).join(", ")})`;
    const result = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails)
      throw new Error(result.exceptionDetails.exception?.description ?? result.exceptionDetails.text);
    return result.result.value;
  }

  async pressAt(x, y) {
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await this.send("Input.dispatchMouseEvent", { type: "mousePressed", x, y, button: "left", clickCount: 1 });
    await this.send("Input.dispatchMouseEvent", { type: "mouseReleased", x, y, button: "left", clickCount: 1 });
  }

  // A key pressed and let go, with Shift held if asked.
  async press(key, { shift = false } = {}) {
    const codes = { Escape: ["Escape", 27], Enter: ["Enter", 13], Tab: ["Tab", 9], " ": ["Space", 32] };
    const [code, windowsVirtualKeyCode] = codes[key] ?? [key, 0];
    const modifiers = shift ? 8 : 0;
    const send = (type, k, c, v) => this.send("Input.dispatchKeyEvent", { type, key: k, code: c, modifiers, windowsVirtualKeyCode: v });
    if (shift) await send("rawKeyDown", "Shift", "ShiftLeft", 16);
    await send("rawKeyDown", key, code, windowsVirtualKeyCode);
    await send("keyUp", key, code, windowsVirtualKeyCode);
    if (shift) await send("keyUp", "Shift", "ShiftLeft", 16);
  }

  bringToFront() {
    return this.send("Page.bringToFront");
  }

  // The seconds that the page's thread has been busy so far.
  async busySeconds() {
    if (!this.performance) this.performance = await this.send("Performance.enable");
    return (await this.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  }

  // The origin's storage (its service worker, its caches) taken away.
  clearOrigin(origin) {
    return this.send("Storage.clearDataForOrigin", { origin, storageTypes: "all" });
  }

  // The page as the screen shows it, in the screen's pixels (PNG).
  async screenshotData() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }


  // The accessibility tree's nodes that a screen reader is given:
  // { role, name, description, level }.
  async accessibleNodes() {
    const { nodes } = await this.send("Accessibility.getFullAXTree");
    const property = (n, name) => n.properties?.find((p) => p.name === name)?.value?.value;
    return nodes.filter((n) => !n.ignored).map((n) => ({
      role: n.role?.value ?? "", name: n.name?.value ?? "", description: n.description?.value ?? "",
      level: property(n, "level"),
    }));
  }

  close() {
    this.connection.listeners.delete(this.sessionId);
    return this.connection.send("Target.closeTarget", { targetId: this.targetId });
  }
}

export class Browser extends BrowserBase {
  constructor(child, connection, profile) {
    super("chromium", "Browser.close", child, connection, profile);
  }

  async newPage() {
    const { targetId } = await this.connection.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.connection.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this.connection, targetId, sessionId);
    await page.start();
    return page;
  }
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "fire-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--disable-quic",
                "--remote-debugging-pipe", `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses root without it
  const child = spawn(chromiumPath(), [...args, "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let said = "";
  child.stderr.on("data", (chunk) => (said = (said + chunk).slice(-4000)));
  const failed = new Promise((_, reject) =>
    child.once("exit", (code) => reject(new Error(`chromium ended (status ${code}): ${said}`))));
  failed.catch(() => {});  // after the start, an exit is the close's own
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const browser = new Browser(child, connection, profile);
  await Promise.race([connection.send("Browser.getVersion"), failed]);
  return browser;
}
