// What a page of either browser's driver does the same way, on top of its
// own evaluate (fn(...args) in the page, JSON values only), its mouse press
// at a point (pressAt) and its screenshot (screenshotData).
import { spawnSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";

export class PageBase {
  // Whether an element matches.
  $(selector) {
    return this.evaluate((s) => document.querySelector(s) !== null, selector);
  }

  // fn(element) for the first match; throws when nothing matches.
  $eval(selector, fn, ...args) {
    return this.evaluate(
      `(s, ...a) => { const e = document.querySelector(s); if (!e) throw new Error("no " + s); return (${fn})(e, ...a); }`,
      selector, ...args);
  }

  // A click of the mouse in the middle of the element, as a user's.
  async click(selector) {
    const { x, y } = await this.$eval(selector, (e) => {
      e.scrollIntoView({ block: "center", inline: "center" });
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await this.pressAt(x, y);
  }

  async screenshot(path) {
    writeFileSync(path, await this.screenshotData());
  }
}

// A browser's process, its protocol connection and its scratch profile; a
// driver gives its engine's name and its command that closes the browser.
export class BrowserBase {
  constructor(engine, closeCommand, child, connection, profile) {
    this.engine = engine;
    this.closeCommand = closeCommand;
    this.child = child;
    this.connection = connection;
    this.profile = profile;
  }

  // Asked to close, and killed if it has not gone in 5 s; its profile goes.
  async close() {
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    await this.connection.send(this.closeCommand).catch(() => {});
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// A browser's command: the variable's value if set, else the first of the
// names on PATH.
export function browserPath(variable, names) {
  if (process.env[variable]) return process.env[variable];
  const found = spawnSync("sh", ["-c", names.map((n) => `command -v ${n}`).join(" || ")], { encoding: "utf8" });
  if (found.status !== 0) throw new Error(`no ${names[0]} on PATH (script/bootstrap web installs it)`);
  return found.stdout.trim();
}

// The calls a connection has under way, by id: each a promise, settled by
// the browser's reply or failed when none comes within a minute.
const kReplyTimeoutMs = 60000;

export class Calls {
  constructor() {
    this.nextId = 1;
    this.waiting = new Map();  // id -> { resolve, reject, timer, method }
  }

  // A new call: write(id) sends it.
  call(method, write) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no reply from the browser`));
      }, kReplyTimeoutMs);
      this.waiting.set(id, { resolve, reject, timer, method });
      write(id);
    });
  }

  // The reply to a call: its result, or its error's words.
  settle(id, error, result) {
    const call = this.waiting.get(id);
    if (!call) return;
    this.waiting.delete(id);
    clearTimeout(call.timer);
    if (error) call.reject(new Error(`${call.method}: ${error}`));
    else call.resolve(result);
  }

  failAll(why) {
    for (const call of this.waiting.values()) {
      clearTimeout(call.timer);
      call.reject(new Error(`${call.method}: ${why}`));
    }
    this.waiting.clear();
  }
}
