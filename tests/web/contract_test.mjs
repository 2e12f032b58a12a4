// The platform contract's table on the web backend: the contract page
// (tests/contract, built in the web tree) in a browser; its lines come
// through the console. Then the two ends: a press of End ends the program
// from inside the pump (status 3) and from inside the event loop (4).
//   node contract_test.mjs chromium|firefox WEB-BUILD-DIR
import { launch } from "./browsers.mjs";
import { until } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [engine, webBuild] = process.argv.slice(2);
const kWaitSeconds = 60;  // the table's cases take a while under load

async function open(browser, port, query) {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/${query}`);
  return { page, lines: page.logs };
}

const { server, port } = await serve(`${webBuild}/contract-site`);
const browser = await launch(engine);
let failed = false;
try {
  const { page, lines } = await open(browser, port, "");
  // The count, or the page's first error (a trap ends the program without one).
  const summary = await until("the table's count",
    () => lines.find((l) => l.startsWith("contract: ")) ?? (page.errors.length ? "stopped" : null), kWaitSeconds);
  for (const line of lines) console.log(line);
  if (!/^contract: \d+ passed, 0 failed/.test(summary) || page.errors.length) {
    failed = true;
    for (const e of page.errors) console.log(`FAIL: the page said: ${e}`);
  }
  await page.close();
  for (const [mode, status] of [["end-in-pump", 3], ["end-in-loop", 4]]) {
    const { page: p, lines: said } = await open(browser, port, `?mode=${mode}`);
    await until(`${mode}: the window`, () => said.some((l) => l.includes("waiting for a press")), kWaitSeconds);
    await p.click("#End");
    const ended = await until(`${mode}: the end`, () => p.evaluate(() => document.body.dataset.ended ?? ""), 20)
      .catch(() => "");
    if (ended !== String(status)) {
      failed = true;
      console.log(`FAIL: ${mode}: the program ended with '${ended}', not ${status}`);
    } else {
      console.log(`ok: ${mode}: ended with ${status}`);
    }
    await p.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
