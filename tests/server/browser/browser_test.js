// browser_test.js: the server's web pages in a real browser (Debian's chromium, headless):
// sign up from a device code's link page, link the device, send a support message and a
// rating, export and delete the account; screenshots of each page go to OUT_DIR.
//   node browser_test.js SERVER_BIN OUT_DIR
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [serverBin, outDir] = process.argv.slice(2);
if (!serverBin || !outDir) {
  console.error('usage: node browser_test.js SERVER_BIN OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavora-browser-'));

function check(cond, what) {
  if (!cond) throw new Error('check failed: ' + what);
  console.log('ok - ' + what);
}

// A certificate for 127.0.0.1; the browser trusts exactly its key, nothing else.
function makeCertificate() {
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'key.pem', '-out', 'cert.pem',
    '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], { cwd: work, stdio: 'ignore' });
  const der = execFileSync('openssl', ['x509', '-in', 'cert.pem', '-pubkey', '-noout'], { cwd: work });
  const pub = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { cwd: work, input: der });
  return require('crypto').createHash('sha256').update(pub).digest('base64');
}

async function startServer() {
  const portFile = path.join(work, 'port');
  const proc = spawn(serverBin, ['--listen', '127.0.0.1:0', '--port-file', portFile, '--data-dir', work,
    '--tls-cert', path.join(work, 'cert.pem'), '--tls-key', path.join(work, 'key.pem')], { stdio: 'ignore' });
  for (let i = 0; i < 500; i++) {
    if (fs.existsSync(portFile)) return { proc, port: parseInt(fs.readFileSync(portFile, 'utf8'), 10) };
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error('server did not start');
}

// The game's side: form posts over TLS trusting only the test certificate.
function post(port, p, fields) {
  const https = require('https');
  const body = new URLSearchParams(fields).toString();
  return new Promise((resolve, reject) => {
    const req = https.request({ host: '127.0.0.1', port, path: p, method: 'POST', ca: fs.readFileSync(path.join(work, 'cert.pem')),
      headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body) } }, (res) => {
      let data = '';
      res.on('data', (c) => { data += c; });
      res.on('end', () => resolve({ status: res.statusCode, json: (() => { try { return JSON.parse(data); } catch (e) { return {}; } })() }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

async function main() {
  const spki = makeCertificate();
  const { proc, port } = await startServer();
  const base = `https://127.0.0.1:${port}`;
  const args = ['--headless=new', `--ignore-certificate-errors-spki-list=${spki}`, '--window-size=480,900'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args,
    defaultViewport: { width: 480, height: 900 } });
  try {
    const page = await browser.newPage();
    const shot = (name) => page.screenshot({ path: path.join(outDir, name + '.png'), fullPage: true });

    // The game asks for a code and opens the link page.
    const code = (await post(port, '/device/code', {})).json;
    check(/^[A-Z]{4}-[A-Z]{4}$/.test(code.user_code), 'device code issued');
    let poll = await post(port, '/device/token', { device_code: code.device_code });
    check(poll.status === 400 && poll.json.error === 'authorization_pending', 'token pending before approval');
    await page.goto(code.verification_uri_complete);
    await shot('link-signin');
    await page.type('#su-email', 'browser@example.org');
    await page.type('#su-password', 'a long password');
    await Promise.all([page.waitForNavigation(), page.click('#signup button')]);
    check(await page.$('#link') !== null, 'sign-up leads to the link confirmation');
    await shot('link-confirm');
    await Promise.all([page.waitForNavigation(), page.click('#link button')]);
    check(await page.$('#linked') !== null, 'device linked');
    await shot('link-done');
    poll = await post(port, '/device/token', { device_code: code.device_code });
    check(poll.status === 200 && poll.json.atkn.length === 64, 'game receives uid and atkn');
    const init = await post(port, '/engine/run.php', { action: 'initmobile', uid: poll.json.uid, atkn: poll.json.atkn });
    check(init.json.sxs === 1 && init.json.data.stkn.length === 64, 'initmobile accepts the linked token');
    const again = await post(port, '/device/token', { device_code: code.device_code });
    check(again.json.error === 'invalid_grant', 'a replayed device code is refused');

    // Support, prefilled by the game.
    await page.goto(`${base}/support?cohort=4&gameid=${poll.json.uid}`);
    check(await page.$eval('#gameid', (e) => e.value) === poll.json.uid, 'support form prefilled with the game id');
    await page.type('#email', 'browser@example.org');
    await page.type('#message', 'The daily puzzle of today does not open.');
    await shot('support');
    await Promise.all([page.waitForNavigation(), page.click('#support button')]);
    check(await page.$('#sent') !== null, 'support message sent');

    // Rating.
    await page.goto(`${base}/rate`);
    await page.click('input[name=score][value="5"]');
    await page.type('#comment', 'Lovely pictures');
    await shot('rate');
    await Promise.all([page.waitForNavigation(), page.click('#rate button')]);
    check(await page.$('#rated') !== null, 'rating stored');

    // Account: see, export, delete.
    await page.goto(`${base}/account`);
    check((await page.$eval('#email', (e) => e.textContent)) === 'browser@example.org', 'account page shows the address');
    await shot('account');
    // The export is a download, as a player gets it (the pages allow no script requests).
    const dl = path.join(work, 'downloads');
    fs.mkdirSync(dl);
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: dl });
    await page.click('#export');
    const file = path.join(dl, 'tavora-account.json');
    for (let i = 0; i < 500 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 10));
    const exported = JSON.parse(fs.readFileSync(file, 'utf8'));
    check(exported.support.length === 1 && exported.ratings[0].score === 5 && exported.account.email === 'browser@example.org',
      'export holds the account, the message and the rating');
    await page.click('#delete input[name=confirm]');
    await Promise.all([page.waitForNavigation(), page.click('#delete button')]);
    check(await page.$('#deleted') !== null, 'account deleted');
    await shot('deleted');
    const after = await post(port, '/engine/run.php', { action: 'initmobile', uid: poll.json.uid, atkn: poll.json.atkn });
    check(after.json.sxs === 0, 'the deleted account signs in no more');

    for (const [name, p] of [['terms', '/data-request/license'], ['adconsent', '/data-request/adconsent'],
      ['more-apps', '/more-apps?app=com.tavora.crossword']]) {
      await page.goto(base + p);
      await shot(name);
    }
    console.log('browser test: all checks passed; screenshots in ' + outDir);
  } finally {
    await browser.close();
    proc.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
