// The browsers that the page's tests run in, by name: Chromium (over its
// DevTools pipe) and Firefox (over WebDriver BiDi), with the same pages.
import * as chromium from "./chromium.mjs";
import * as firefox from "./firefox.mjs";

const engines = { chromium, firefox };

export function launch(engine = "chromium") {
  const driver = engines[engine];
  if (!driver) throw new Error(`no browser '${engine}' (chromium, firefox)`);
  return driver.launch();
}

