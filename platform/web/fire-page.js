// The page's own start: it loads the program (an ES module and its
// WebAssembly, fetched side by side), runs it, and puts into words whatever
// keeps it from running, in the page's status line, with the detail on the
// console. A classic script, not a module, so that a page opened from a file
// still runs it and can say what to do; one closure, so that it puts nothing
// on the page's window. A file of its own, not inline, so that a strict
// Content-Security-Policy (script-src 'self') serves the page as it is.
(() => {
  "use strict";

  const kProgram = "@FIRE_PROGRAM@";  // the module's name, its .wasm beside it
  const here = document.currentScript.src;
  const status = () => document.getElementById("fire-status");
  const advice = "Reload the page; if that does not help, the page's files are not all on its server.";
  let started = false;  // the program has put up its first window
  let failed = false;
  let refusedWasm = false;  // the policy refused to compile WebAssembly

  // The script runs: the note for a page whose script never came can go.
  document.addEventListener("DOMContentLoaded", () => document.querySelector(".fire-late")?.remove());

  function tell(kind, words, detail) {
    if (failed) return;
    failed = true;
    if (detail !== undefined) console.error(`fire: ${kind}:`, detail);
    const show = () => {
      for (const box of document.querySelectorAll(".fire-frame, .fire-window, .fire-modal")) box.hidden = true;
      const note = status();
      note.textContent = words;
      note.classList.add("fire-problem");
      note.hidden = false;
      document.body.dataset.failed = kind;
      if (started) note.focus();
    };
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", show);
    else show();
  }

  // Modality: focus rings are drawn for a keyboard's user, not after a tap or
  // a click (the program moves focus itself, which a browser would ring).
  document.addEventListener("keydown", () => document.documentElement.classList.add("fire-keys"), true);
  document.addEventListener("pointerdown", () => document.documentElement.classList.remove("fire-keys"), true);

  if (location.protocol === "file:") {
    // Browsers do not let a page opened from disk fetch its program.
    tell("file", "This page cannot run from a file: the browser does not let it load its program. " +
      "Serve its folder with any web server (for example: python3 -m http.server, in the folder) " +
      "and open the address the server gives.");
    return;
  }

  // The web app's manifest, linked here: a page from a file may not read it.
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);

  const sandboxed = self.origin === "null";  // a frame sandboxed without allow-same-origin
  // The policy's refusal of WebAssembly, as its event tells it.
  const policyHeard = [];  // what waits for it
  document.addEventListener("securitypolicyviolation", (e) => {
    if (e.blockedURI !== "wasm-eval") return;
    refusedWasm = true;
    for (const heard of policyHeard.splice(0)) heard();
  });
  // Whether the policy refused WebAssembly: its event may come a little
  // after the compile error it caused (in Firefox), so it is waited for.
  const kPolicyWaitMs = 250;
  const policyRefused = (message) => refusedWasm || /Content Security Policy|unsafe-eval|\bCSP\b/i.test(message) ||
    new Promise((resolve) => {
      policyHeard.push(() => resolve(true));
      setTimeout(() => resolve(refusedWasm), kPolicyWaitMs);
    });

  // A fault of the running program (a trap, an error thrown through it).
  const stopped = (detail) => tell("stopped", "The program stopped on an error. Reload the page to start it again.",
                                   detail);
  window.addEventListener("error", (e) => { if (started) stopped(e.error ?? e.message); });
  window.addEventListener("unhandledrejection", (e) => { if (started) stopped(e.reason); });

  const wasmUrl = new URL(`${kProgram}.wasm`, here);
  const wasm = fetch(wasmUrl, { credentials: "same-origin" });
  wasm.catch(() => {});  // told below, once the module asks for it

  async function instantiate(imports) {
    let response;
    try {
      response = await wasm;
    } catch (e) {
      throw Object.assign(new Error(`cannot fetch ${wasmUrl}: ${e.message}`), { kind: "fetch" });
    }
    if (!response.ok)
      throw Object.assign(new Error(`${wasmUrl}: ${response.status} ${response.statusText}`), { kind: "fetch" });
    try {
      // Streamed where the server names the type; otherwise from its bytes.
      if (response.headers.get("Content-Type")?.split(";")[0].trim() === "application/wasm")
        return await WebAssembly.instantiateStreaming(response, imports);
      return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    } catch (e) {
      // The policy's refusal comes as a compile error.
      const refused = await policyRefused(String(e.message));
      throw Object.assign(e, { kind: refused ? "policy" : "compile" });
    }
  }

  function cannotStart(e) {
    if (sandboxed) {
      return tell("sandbox", "This page is in a frame that keeps it from loading its program. " +
        "Open it in a tab of its own.", e);
    }
    switch (e?.kind) {
      case "script":
        return tell("script", `The page could not load its program (${kProgram}.js). ${advice}`, e);
      case "fetch":
        return tell("fetch", `The page could not load its program (${kProgram}.wasm). ${advice}`, e);
      case "policy":
        return tell("policy", "The browser refused to run the page's program: the site's Content-Security-Policy " +
          "does not allow WebAssembly. Its host must add 'wasm-unsafe-eval' to script-src (the page's HOSTING.txt " +
          "says how).", e);
      case "compile":
        return tell("compile", "The browser could not run the page's program: it has no WebAssembly, or the " +
          `page's ${kProgram}.wasm is damaged. Try a current browser, or reload the page.`, e);
      default:
        return started ? stopped(e) : tell("start", `The page's program did not start. ${advice}`, e);
    }
  }

  import(new URL(`${kProgram}.js`, here)).then(
    (module) => module.default({
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      instantiateWasm(imports, receive) {
        instantiate(imports).then((result) => receive(result.instance, result.module), cannotStart);
        return {};
      },
      onAbort: (what) => (started ? stopped(what) : cannotStart(what)),
      // The program has put up its window (its backend's set-up calls this).
      fireStarted: () => { started = true; },
    }),
    (e) => cannotStart(Object.assign(e, { kind: "script" }))).catch(cannotStart);

  // Where it can, the page keeps a copy of itself for use offline; where it
  // cannot (a sandbox, a private window, a policy that refuses it), it runs
  // all the same, and says on the console that offline use is off.
  // Under Trusted Types the worker's address goes through a policy of the
  // page's that passes that one address only.
  window.addEventListener("load", () => {
    try {
      if (!navigator.serviceWorker) return;
      const worker = new URL("sw.js", document.baseURI).href;
      let address = worker;
      if (window.trustedTypes && window.trustedTypes.createPolicy) {
        const policy = window.trustedTypes.createPolicy("fire-offline", {
          createScriptURL: (url) => {
            if (url !== worker) throw new TypeError(`not the page's worker: ${url}`);
            return url;
          },
        });
        address = policy.createScriptURL(worker);
      }
      // Each visit asks the server for a new build; its copy replaces this
      // one once it is whole (sw.js).
      // (Offline, or with the host down, there is nothing to ask.)
      navigator.serviceWorker.register(address).then(
        (registration) => registration.update().catch(() => {}),
        (e) => console.info(`fire: offline use is off: ${e.message}`));
    } catch (e) {
      console.info(`fire: offline use is off: ${e.message}`);
    }
  });
})();
