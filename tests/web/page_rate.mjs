// The page's own rate in headless Chromium: five runs of two seconds, the
// median of the label's values.   node page_rate.mjs WEB-BUILD-DIR QUERY
import { launch } from "./chromium.mjs";
import { pause } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [webBuild, query = ""] = process.argv.slice(2);
const { server, port } = await serve(`${webBuild}/site`);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/${query}`);
  while (!(await page.$("#Command1"))) await pause(50);
  const label = () => page.$eval("#Label1", (e) => e.textContent);
  const rates = [];
  for (let run = 0; run < 5; ++run) {
    const before = await label();
    await page.click("#Command1");
    await pause(2000);
    await page.click("#Command1");
    while ((await label()) === before) await pause(20);
    rates.push(parseFloat(await label()));
  }
  rates.sort((a, b) => a - b);
  console.log(rates[2].toFixed(0));
} finally {
  await browser.close();
  server.close();
}
