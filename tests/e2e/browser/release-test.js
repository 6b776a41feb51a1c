// The demo as veldrask-kit release makes it, in real browsers: its one-file
// page opened from file:// in Chromium with every request refused, played
// through its walkthrough to the victory with a save and a reload of the
// page on the way; its web zip unpacked, served from a folder and played.
//
//   node tests/e2e/browser/release-test.js BUILD RELEASE_DIR [file|webzip]...
//
// Prints one line per check and "N passed, N failed".
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const dist = path.resolve(process.argv[3] || path.join(build, 'release'));
const parts = process.argv.slice(4).length ? process.argv.slice(4) : ['file', 'webzip'];
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { loadFont, textAt, TEXT_ROWS, LIMIT, until, serve, chromiumOptions, checks, playScript, screenOf } =
  require('./helpers.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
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
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-webzip-'));
  try {
    execFileSync('unzip', ['-q', path.join(dist, NAME + '-web.zip'), '-d', path.join(folder, 'site')]);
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

(async () => {
  const table = { file: onePage, webzip: zipPage };
  for (const part of parts) {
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
