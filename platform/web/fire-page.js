// The page's own start, before the program's script: the program's console,
// the early fetch of its WebAssembly, and what a page opened from a file
// says instead of starting. A file of its own, not inline, so that a strict
// Content-Security-Policy (script-src 'self') serves the page as it is.
"use strict";

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

if (location.protocol === "file:") {
  // Browsers do not let a page opened from disk fetch its WebAssembly, so
  // the program cannot start; it says how to open it instead of failing.
  Module.instantiateWasm = () => ({});  // never fetch, never start
  document.addEventListener("DOMContentLoaded", () => {
    const note = document.getElementById("fire-loading");
    note.textContent =
      "This page cannot run from a file: the browser does not let it load its program. " +
      "Serve its folder with any web server (for example: python3 -m http.server, in the folder) " +
      "and open the address the server gives.";
    note.classList.add("fire-problem");
  });
} else {
  // The WebAssembly is fetched while the script loads; the program's own
  // fetch then takes it from the cache.
  const preload = document.createElement("link");
  preload.rel = "preload";
  preload.href = "fire.wasm";
  preload.as = "fetch";
  preload.type = "application/wasm";
  preload.crossOrigin = "anonymous";
  document.head.append(preload);
}
