// The page's own rate in a headless browser: five runs of two seconds, the
// median of the label's values; with --drawn, also the median of the frames
// the browser drew a second during those runs.
//   node page_rate.mjs chromium|firefox WEB-BUILD-DIR QUERY [--drawn]
import { launch } from "./browsers.mjs";
import { countFrames, framesDrawn, pause } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [engine, webBuild, query = "", drawnToo] = process.argv.slice(2);
const { server, port } = await serve(`${webBuild}/site`);
const browser = await launch(engine);
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/${query}`);
  while (!(await page.$("#Command1"))) await pause(50);
  const label = () => page.$eval("#Label1", (e) => e.textContent);
  await countFrames(page);
  const rates = [], drawn = [];
  for (let run = 0; run < 5; ++run) {
    const before = await label();
    await page.click("#Command1");
    const from = { frames: await framesDrawn(page), at: Date.now() };
    await pause(2000);
    drawn.push(((await framesDrawn(page)) - from.frames) / ((Date.now() - from.at) / 1000));
    await page.click("#Command1");
    while ((await label()) === before) await pause(20);
    rates.push(parseFloat(await label()));
  }
  const median = (values) => values.sort((a, b) => a - b)[2];
  console.log(drawnToo === "--drawn" ? `${median(rates).toFixed(0)} ${median(drawn).toFixed(1)}` : median(rates).toFixed(0));
} finally {
  await browser.close();
  server.close();
}
