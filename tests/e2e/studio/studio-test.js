// The studio in Debian's Chromium: it opens on the demo and plays it; a text
// typed into the editor is in the game after START GAME and one command; a
// mistake typed is marked at its line and leaves the game alone; its fix
// clears the mark; a picture the source names is found once it is added; a
// text changed while playing goes on where the player was, and an object
// added starts from the title.
//
//   node tests/e2e/studio/studio-test.js BUILD
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { serve, loadFont, textAt, TEXT_ROWS, until, chromiumOptions } = require('../browser/helpers.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) passed++;
  else failed++;
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || detail === undefined ? '' : ': ' + detail));
  return ok;
}

async function studioPage(context, base) {
  const font = loadFont(path.join(build, 'games', 'demo', 'CHAR.DAT'));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  // Everything the page asks for must come from the studio's own server.
  const foreign = [];
  page.on('request', (r) => { if (!r.url().startsWith(base) && !r.url().startsWith('data:')) foreign.push(r.url()); });

  const opened = Date.now();
  await page.goto(base + '/studio/');
  const game = () => page.frame({ url: /\/play\// });
  const studio = (fn, arg) => page.evaluate(fn, arg);
  const rows = async () => {
    const s = await game().evaluate(() => window.veldrask.screen());
    return s && s.mode === 0x13 ? TEXT_ROWS.map((y) => textAt(s, font, y)) : null;
  };
  const waiting = () => game().waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: 30000 });
  const titleShown = () => until('the title menu', async () => {
    const r = await rows();
    return r && r[2].includes('START GAME');
  }, 30000);

  await until('the first build to start the game', () => studio(() => window.studio && window.studio.restarts() === 1));
  await titleShown();
  check(true, 'the studio opens on the demo and its game pane shows the title (' + (Date.now() - opened) + ' ms)');

  // A change of a text, typed over the old one.
  check(await studio(() => window.studio.select('A cold cell of grey stone')), 'the demo has the text to change');
  await page.keyboard.type('A warm cell of red stone');
  await until('the rebuild', () => studio(() => window.studio.restarts() === 2 && !window.studio.pending()));
  await titleShown();
  console.log('     (the rebuild took ' + (await studio(() => window.studio.lastBuildMs())).toFixed(0) + ' ms)');
  await waiting();
  await game().focus('#stage');
  await page.keyboard.press('Enter');
  await waiting();
  await page.keyboard.type('look around');
  await page.keyboard.press('Enter');
  const reply = await until('the reply', async () => {
    const r = await rows();
    return r && r.some((t) => t.includes('warm cell')) ? r : null;
  }).catch(async () => rows());
  check(reply && reply.some((t) => t.includes('A warm cell of red stone')),
    'after the change the game answers LOOK AROUND with the new text', JSON.stringify(reply));

  // A mistake: marked where the kit says, and the game keeps playing.
  const source = await studio(() => window.studio.source());
  const line = source.slice(0, source.indexOf('setc skeleton open')).split('\n').length;
  check(await studio(() => window.studio.select('setc skeleton open')), 'the demo has the statement to break');
  await page.keyboard.type('setc skeleton shut');
  await until('the failed build', () => studio(() => !window.studio.pending() && window.studio.marks() > 0)).catch(() => null);
  const messages = await studio(() => window.studio.messages());
  check(messages.startsWith('game.vgs:' + line + ':') && messages.includes("no condition 'shut'"),
    'the kit reports the mistake at its line', messages);
  const marked = await page.evaluate(() => {
    const el = document.querySelector('.cm-lintRange-error');
    return el ? el.closest('.cm-line').textContent : null;
  });
  check(marked && marked.includes('setc skeleton shut'), 'the editor marks the line of the mistake', marked);
  check(await studio(() => window.studio.restarts()) === 2, 'a failed build leaves the game playing');

  await page.keyboard.press('Control+z');
  await until('the fixed build', () => studio(() => !window.studio.pending() && window.studio.marks() === 0)).catch(() => null);
  check(await studio(() => window.studio.marks()) === 0 && await studio(() => window.studio.messages()) === '',
    'undoing the mistake clears the mark');

  // A picture named in the source before it is in the project.
  check(await studio(() => window.studio.select('screen cell "art/cell.png"')), 'the demo has the screen to change');
  await page.keyboard.type('screen cell "art/dungeon.png"');
  await until('the build without the picture', () => studio(() => !window.studio.pending() && window.studio.marks() > 0)).catch(() => null);
  const missing = await studio(() => window.studio.messages());
  check(/^game\.vgs:\d+:\d+: error: .*dungeon\.png/.test(missing), 'a picture not in the project is reported', missing);
  await page.setInputFiles('#add-pictures', {
    name: 'dungeon.png', mimeType: 'image/png',
    buffer: fs.readFileSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', 'art', 'cell.png')),
  });
  await until('the build with the picture', () => studio(() => !window.studio.pending() && window.studio.marks() === 0)).catch(() => null);
  check(await studio(() => window.studio.messages()) === '' &&
        (await studio(() => window.studio.pictures())).includes('art/dungeon.png'),
    'an added picture is in the list and the source builds with it', await studio(() => window.studio.messages()));

  // While playing: a changed text goes into the running game, which stays
  // where it was; another object does not fit, and the game starts over.
  const reloaded = (outcome) => until('the build in the running game', () => studio(
    (o) => !window.studio.pending() && window.studio.lastReload() === o, outcome), 30000).catch(() => null);
  check(await studio(() => window.studio.select('A warm cell of red stone')), 'the changed text is in the source');
  await page.keyboard.type('A dry cell of old stone');
  await reloaded('kept');
  const kept = await rows();
  check(await studio(() => window.studio.lastReload()) === 'kept' && kept && !kept[2].includes('START GAME'),
    'a changed text keeps the place: no title', JSON.stringify(kept));
  await waiting();
  await game().focus('#stage');
  await page.keyboard.type('look around');
  await page.keyboard.press('Enter');
  const dry = await until('the new reply', async () => {
    const r = await rows();
    return r && r.some((t) => t.includes('A dry cell of old stone')) ? r : null;
  }).catch(async () => rows());
  check(dry && dry.some((t) => t.includes('A dry cell of old stone')),
    'and the next command answers with the new text', JSON.stringify(dry));

  // Typed before the brace that stays, so that the editor closes no bracket of its own.
  check(await studio(() => window.studio.select('object straw ')), 'the demo has an object to put another before');
  await page.keyboard.type('object pebble { name "PEBBLE" screen cell } object straw ');
  await reloaded('title');
  check(/does not fit the place you were at/.test(await studio(() => document.getElementById('status').textContent)),
    'another object does not fit: the status line says so', await studio(() => document.getElementById('status').textContent));
  await titleShown();
  check(true, 'and the game starts from its title');

  check(errors.length === 0, 'no errors on the page', errors.join('\n'));
  check(foreign.length === 0, 'nothing is loaded from elsewhere', foreign.join(' '));
  await page.close();
}

(async () => {
  const server = await serve(build);
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, chromiumOptions(CHROMIUM, profile));
    await studioPage(context, base);
  } catch (e) {
    check(false, 'the studio', e.stack || e);
  } finally {
    if (context) await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
