// The page after a short run, as a phone and a desktop show it, light and
// dark, for the README:   node screenshots.mjs WEB-BUILD-DIR OUT-DIR
// Writes web-<phone|desktop>-<light|dark>.png.
import { join } from "node:path";
import { launch } from "./chromium.mjs";
import { pause } from "./helpers.mjs";
import { serve } from "./serve.mjs";

const [webBuild, out] = process.argv.slice(2);

const screens = { phone: { width: 375, height: 667 }, desktop: { width: 1920, height: 1080 } };
const { server, port } = await serve(`${webBuild}/site`);
const browser = await launch();
try {
  for (const [screen, viewport] of Object.entries(screens)) {
    for (const scheme of ["light", "dark"]) {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      await page.setColorScheme(scheme);
      await page.goto(`http://127.0.0.1:${port}/`);
      while (!(await page.$("#Command1"))) await pause(50);
      await page.click("#Command1");
      await pause(1500);
      await page.click("#Command1");
      while (!/\d FPS$/.test(await page.$eval("#Label1", (e) => e.textContent))) await pause(20);
      const file = join(out, `web-${screen}-${scheme}.png`);
      await page.screenshot(file);
      console.log(file);
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
