// Serves a folder on 127.0.0.1 at a free port; run directly it prints the
// page's URL:  node serve.mjs FOLDER
// Only files inside FOLDER are served; anything else is 404. A test may serve
// it under a path (`prefix`, as a site in a sub-folder of a server is), with
// headers of its own (a Content-Security-Policy, say), without some of its
// files (`missing`: paths that end so are 404, as on a host that lacks them;
// `failing`: paths that end so are 503, as on a host in trouble; `damaged`:
// paths that end so come cut to their first half, as an upload that broke off)
// with pages of its own (`pages`: path -> HTML), redirects (`redirects`:
// path -> { status, to, headers }), and as a production host
// serves it (`hosting`: gzip where asked for, and the cache headers that
// HOSTING.txt gives).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".css": "text/css",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain",
};

const compressed = new Set([".html", ".js", ".wasm", ".css", ".webmanifest", ".txt"]);

export function serve(folder, { prefix = "/", headers = {}, index = "index.html", missing = [], failing = [], damaged = [],
                                pages = {}, redirects = {}, hosting = false } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const whole = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    if (pages[whole] !== undefined) {
      response.writeHead(200, { "Content-Type": "text/html" }).end(pages[whole]);
      return;
    }
    const redirect = redirects[whole];
    if (redirect) {
      response.writeHead(redirect.status, { ...redirect.headers, Location: redirect.to }).end();
      return;
    }
    if (failing.some((end) => whole.endsWith(end))) {
      response.writeHead(503).end();
      return;
    }
    if (!whole.startsWith(prefix) || missing.some((end) => whole.endsWith(end))) {
      response.writeHead(404).end();
      return;
    }
    const path = "/" + whole.slice(prefix.length);
    const file = normalize(join(root, path.endsWith("/") ? path + index : path));
    if (!file.startsWith(root + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      let body = await readFile(file);
      if (damaged.some((end) => whole.endsWith(end))) body = body.subarray(0, body.length >> 1);
      const head = { ...headers, "Content-Type": types[extname(file)] ?? "application/octet-stream" };
      if (hosting) {
        // A build's own folder never changes; the files at the top do.
        head["Cache-Control"] = /\/\d+\.\d+\.\d+-[0-9a-f]+\//.test(path) ? "public, max-age=31536000, immutable" : "no-cache";
        if (compressed.has(extname(file)) && /\bgzip\b/.test(request.headers["accept-encoding"] ?? "")) {
          body = gzipSync(body);
          head["Content-Encoding"] = "gzip";
          head.Vary = "Accept-Encoding";
        }
      }
      response.writeHead(200, head).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done({ server, port: server.address().port })));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { port } = await serve(process.argv[2] ?? ".", { hosting: true });
  console.log(`http://127.0.0.1:${port}/`);
}
