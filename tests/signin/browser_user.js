// browser_user.js: the player at the browser the game opened (chromium with a debugging port,
// started through xdg-open by window_signin.py), one step a call:
//   node browser_user.js PORT shown LINK OUT.png      waits until the link page shows, screenshots it
//   node browser_user.js PORT approve EMAIL PASSWORD OUT_PREFIX   signs in and links the device
//   node browser_user.js PORT close
// It reuses the server browser test's pinned puppeteer-core (scripts/setup installs it).
'use strict';
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'server', 'browser', 'node_modules', 'puppeteer-core'));

const [port, step, ...rest] = process.argv.slice(2);

function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
  console.log('ok   ' + what);
}

async function linkPage(browser, deadline) {
  while (Date.now() < deadline) {
    for (const p of await browser.pages()) {
      if (p.url().includes('/link')) return p;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('the browser shows no link page');
}

async function main() {
  const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
  try {
    if (step === 'shown') {
      const [link, shot] = rest;
      const page = await linkPage(browser, Date.now() + 20000);
      check(page.url() === link, 'the browser shows the page the game opened');
      await page.waitForSelector('#signin', { timeout: 20000 });
      const code = link.split('code=')[1];
      check((await page.content()).includes(code), 'with the code the game was given');
      await page.screenshot({ path: shot });
    } else if (step === 'approve') {
      const [email, password, prefix] = rest;
      const page = await linkPage(browser, Date.now() + 5000);
      await page.bringToFront();
      await page.type('#si-email', email);
      await page.type('#si-password', password);
      await Promise.all([page.waitForNavigation(), page.click('#signin button')]);
      check(await page.$('#link') !== null, 'signing in leads to the link form');
      await page.screenshot({ path: prefix + 'confirm.png' });
      await Promise.all([page.waitForNavigation(), page.click('#link button[value=link]')]);
      check(await page.$('#linked') !== null, 'the device is linked');
      await page.screenshot({ path: prefix + 'linked.png' });
    } else if (step === 'close') {
      await browser.close();
      return;
    } else {
      throw new Error('unknown step ' + step);
    }
  } finally {
    browser.disconnect();
  }
}

main().catch((e) => {
  console.error('FAIL ' + e.message);
  process.exit(1);
});
