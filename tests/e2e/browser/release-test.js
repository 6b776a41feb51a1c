// The demo as veldrask-kit release makes it, in real browsers: its one-file
// page opened from file:// in Chromium with every request refused, played
// through its walkthrough to the victory with a save and a reload of the
// page on the way; its web zip unpacked, served from a folder and played;
// the one file again in Debian's Firefox, driven by puppeteer-core over
// WebDriver BiDi, its title read back from a screenshot.
//
//   node tests/e2e/browser/release-test.js BUILD RELEASE_DIR [file|webzip|firefox]...
//
// Prints one line per check and "N passed, N failed".
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const dist = path.resolve(process.argv[3] || path.join(build, 'release'));
const parts = process.argv.slice(4).length ? process.argv.slice(4) : ['file', 'webzip', 'firefox'];
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { loadFont, readPng, textAt, TEXT_ROWS, LIMIT, until, serve, chromiumOptions, checks, playScript,
  screenOf } = require('./helpers.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const NAME = 'the-keep-of-veldrask';
const TITLE = 'THE KEEP OF VELDRASK';
const { check, finish } = checks();
const font = loadFont(path.join(build, 'games', 'demo', 'CHAR.DAT'));
const walkthrough = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', 'walkthrough.keys'), 'utf8');

const waitKey = (page) => page.waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
async function rows(page) {
  const s = await screenOf(page);
  return s && s.mode === 0x13 ? TEXT_ROWS.map((y) => textAt(s, font, y)) : null;
}
const titleMenu = (page) => until('the title menu', async () => {
  const r = await rows(page);
  return r && r[2].includes('START GAME') ? r : null;
}).catch(() => null);

// What a game site's visitor sees of the page: the game's own title, one
// game and no way to load another.
async function ownPage(page, where) {
  const seen = await page.evaluate(() => ({
    title: document.title, heading: document.querySelector('h1').textContent,
    loaders: ['pick-files', 'pick-folder'].filter((id) => !document.getElementById(id).parentElement.hidden),
    other: !document.getElementById('other-games').hidden, shelf: !document.getElementById('shelf').hidden,
  }));
  check(seen.heading === TITLE && seen.loaders.length === 0 && !seen.other && !seen.shelf,
    where + ': the page is the game\'s own, with no other game to load', JSON.stringify(seen));
}

// ---- the one file, from file://, with the network refused ----------------------

async function onePage(context) {
  const file = path.join(dist, NAME + '.html');
  const size = fs.statSync(file).size;
  check(size < 1 << 20, 'the one file is under 1 MB (' + size + ' bytes)');
  const offMachine = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:') || url.startsWith('data:') || url.startsWith('blob:')) return route.continue();
    offMachine.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('request', (r) => {
    if (!/^(file|data|blob):/.test(r.url())) offMachine.push(r.url());
  });
  const started = Date.now();
  await page.goto('file://' + file);
  const title = await titleMenu(page);
  check(title, 'the one-file page plays the game from file:// (' + (Date.now() - started) + ' ms to the title)');
  if (!title) return;
  await ownPage(page, 'the one file');

  // Half the walkthrough, a save in slot 1, the page reloaded, the save
  // loaded from the title, and the rest of it to the victory.
  const half = walkthrough.indexOf('# the chapel');
  await playScript(page, walkthrough.slice(0, half));
  await waitKey(page);
  await page.keyboard.press('F7');
  await waitKey(page);
  await page.keyboard.press('1');
  const kept = await until('the save kept', () => page.evaluate(() =>
    window.veldrask.waiting() && window.veldrask.savesKept())).catch(() => false);
  check(kept, 'F7 saves in slot 1 from file://');
  page.on('dialog', (d) => d.accept());
  await page.reload();
  check(await titleMenu(page), 'the reloaded page is back at the title');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');  // LOAD GAME
  await waitKey(page);
  await page.keyboard.press('1');
  const loaded = await until('the load', () => page.evaluate(() =>
    window.veldrask.waiting() && window.veldrask.transcript().includes('[Loaded slot 1]'))).catch(() => false);
  check(loaded, 'LOAD GAME brings back the save after the reload');
  const rest = walkthrough.slice(half);
  await playScript(page, rest.slice(0, rest.indexOf('snap final')));
  const won = await until('the victory', () => page.evaluate(() =>
    window.veldrask.transcript().includes('YOU ARE FREE AT LAST'))).catch(() => false);
  check(won, 'the rest of the walkthrough wins the game');
  check(offMachine.length === 0, 'the one file asks nothing of the network', offMachine.join(', '));
  await page.close();
}

// ---- the web zip, unpacked and served -------------------------------------------

async function zipPage(context) {
  const zip = path.join(dist, NAME + '-web.zip');
  const size = fs.statSync(zip).size;
  check(size < 1 << 20, 'the web zip is under 1 MB (' + size + ' bytes)');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-webzip-'));
  try {
    execFileSync('unzip', ['-q', zip, '-d', path.join(folder, 'site')]);
    const server = await serve(folder);
    try {
      const page = await context.newPage();
      await page.goto('http://127.0.0.1:' + server.address().port + '/site/');
      const title = await titleMenu(page);
      check(title, 'the web zip\'s index.html plays the game from its folder');
      if (!title) return;
      await ownPage(page, 'the web zip');
      await page.keyboard.press('Enter');
      await waitKey(page);
      await page.keyboard.type('look around');
      await page.keyboard.press('Enter');
      const replied = await until('the reply', () => page.evaluate(() => window.veldrask.waiting() &&
        window.veldrask.transcript().includes('> look around\n'))).catch(() => false);
      check(replied, 'and a command is answered');
      await page.close();
    } finally {
      server.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// ---- the one file in Firefox -------------------------------------------------

// The RGB of each pixel of an 8-bit RGB or RGBA PNG (a browser's screenshot).
function readRgbPng(data) {
  const { width, height, perPixel, samples } = readPng(data, { 2: 3, 6: 4 }, 'not an 8-bit RGB(A) PNG');
  return { width, height, rgb: (x, y) => {
    const i = (y * width + x) * perPixel;
    return (samples[i] << 16) | (samples[i + 1] << 8) | samples[i + 2];
  } };
}

// The screenshot as the game's 320x200 pixels, each read at its middle,
// and the letters in the colours the text has there (the menu's highlight
// is in colours of its own): a letter's ink and paper, told apart by
// the most frequent colour of its cell, which is the paper.
function screenFromShot(shot) {
  const pixels = new Array(320 * 200);
  for (let y = 0; y < 200; ++y)
    for (let x = 0; x < 320; ++x)
      pixels[y * 320 + x] = shot.rgb(Math.floor((x + 0.5) * shot.width / 320), Math.floor((y + 0.5) * shot.height / 200));
  return pixels;
}

function shapeAt(pixels, y) {
  const paper = (cells) => {
    const count = new Map();
    for (const c of cells) count.set(c, (count.get(c) || 0) + 1);
    return [...count.entries()].sort((a, b) => b[1] - a[1])[0][0];
  };
  let line = '';
  for (let x = 0; x <= 312; x += 8) {
    const glyph = font.find((g) => {
      if (g.rows === 0 || g.width === 0 || y + g.rows > 200) return false;
      const cell = [];
      for (let r = 0; r < g.rows; ++r)
        for (let c = 0; c < g.width; ++c) cell.push(pixels[(y + r) * 320 + x + c]);
      const own = paper(g.pixels), there = paper(cell);
      return cell.every((p, i) => (p === there) === (g.pixels[i] === own));
    });
    line += glyph ? glyph.ch : '?';
  }
  return line.replace(/ +$/, '');
}

async function firefoxPage() {
  if (!fs.existsSync(FIREFOX)) {
    console.log('skip Firefox: ' + FIREFOX + ' is not installed (scripts/install-deps installs it)');
    return;
  }
  const puppeteer = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'puppeteer-core'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-firefox-'));
  let browser;
  try {
    browser = await puppeteer.launch({ browser: 'firefox', protocol: 'webDriverBiDi', executablePath: FIREFOX,
      headless: true, userDataDir: profile, protocolTimeout: LIMIT,
      env: { ...process.env, PULSE_RUNTIME_PATH: path.join(profile, 'pulse') } });
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    const started = Date.now();
    await page.goto('file://' + path.join(dist, NAME + '.html'));
    const waiting = await page.waitForFunction(() => window.veldrask && window.veldrask.waiting(),
      { polling: 100, timeout: LIMIT }).then(() => true, () => false);
    const took = Date.now() - started;
    check(waiting, 'Firefox plays the one file from file:// (' + took + ' ms to the title)');
    if (!waiting) return;
    // The title fades in: the screenshot once its palette has stopped changing.
    let dac = null;
    await until('the title faded in', async () => {
      const now = await page.evaluate(() => Array.from(window.veldrask.screen().dac));
      const still = dac && now.every((c, i) => c === dac[i]) && now.some((c) => c > 0);
      dac = now;
      return still;
    });
    const shot = readRgbPng(Buffer.from(await (await page.$('#screen')).screenshot({ type: 'png' })));
    const pixels = screenFromShot(shot);
    // The game's title text stands on the screen's top row, the menu below.
    const lines = [0, ...TEXT_ROWS].map((y) => shapeAt(pixels, y));
    check(lines[0].trim() === TITLE && lines.some((l) => l.includes('START GAME')),
      'the title\'s text is read back from Firefox\'s screenshot', JSON.stringify(lines));
  } finally {
    if (browser) await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

(async () => {
  const table = { file: onePage, webzip: zipPage };
  for (const part of parts) {
    if (part === 'firefox') {
      await firefoxPage().catch((e) => check(false, part, e.stack || e));
      continue;
    }
    if (!table[part]) {
      check(false, 'no such part: ' + part);
      continue;
    }
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-chromium-'));
    let context;
    try {
      context = await chromium.launchPersistentContext(profile, chromiumOptions(CHROMIUM, profile));
      context.setDefaultTimeout(LIMIT);
      await table[part](context);
    } catch (e) {
      check(false, part, e.stack || e);
    } finally {
      if (context) await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  finish();
})();
