// What the page's browser tests share: waiting for a state, failing a case,
// and a new page that records what goes wrong in it.

export function fail(what) {
  throw new Error(what);
}

export async function until(what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) fail(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A new page that records every console error, uncaught error and refused
// load (page.errors), so that each case can end with "no errors".
export async function newPage(browser, viewport) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (e) => console.error(`refused by the policy: ${e.violatedDirective} ${e.blockedURI}`));
  });
  if (viewport) await page.setViewport(viewport);
  return { page, errors: page.errors };
}

// The frames the browser draws from now on, counted as its
// requestAnimationFrame callbacks; framesDrawn(page) reads the count.
export function countFrames(page) {
  return page.evaluate(() => {
    window.fireDrawn = 0;
    const count = () => { ++window.fireDrawn; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
}
export const framesDrawn = (page) => page.evaluate(() => window.fireDrawn);

// Runs each case, counting; a failure is told and the next case runs.
// FIRE_WEB_CASES (a regular expression) runs only the cases it matches.
export function tally() {
  const counts = { passed: 0, failed: 0 };
  const only = process.env.FIRE_WEB_CASES ? new RegExp(process.env.FIRE_WEB_CASES) : null;
  counts.attempt = async (name, run) => {
    if (only && !only.test(name)) return;
    try {
      await run();
      ++counts.passed;
    } catch (e) {
      ++counts.failed;
      console.log(`FAIL ${name}: ${e.message}`);
    }
  };
  return counts;
}
