// The studio's views in Debian's Chromium: the map pane draws the demo's
// screens with their pictures, the index pane shows the kit's page of the world and its line
// marks move the editor, a command played in the game pane marks the lines it ran (and
// not the others), the marks follow an edit and outlive a rebuild, later
// commands are placed by the new build, an object dragged in the room view
// moves in the source and in the game, and the palette view shows the
// game's 256 colours and a picture's own.
//
//   node tests/e2e/studio/panes-test.js BUILD
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { LIMIT, until, withChromium, checks } = require('../browser/helpers.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const DEMO_SCREENS = ['cell', 'hall', 'library', 'chapel', 'crypt', 'tower', 'gate'];

const { check, finish } = checks();

async function panes(page) {
  const studio = (fn, arg) => page.evaluate(fn, arg);
  const game = () => page.frame({ url: /\/play\// });
  const lineOf = (source, text) => source.slice(0, source.indexOf(text)).split('\n').length;
  const waiting = () => game().waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });

  await until('the first build to start the game', () => studio(() => window.studio && window.studio.restarts() === 1));
  check(!(await studio(() => !!window.Viz)), 'Graphviz is not loaded before the map is opened');

  // ---- the map
  await page.click('#map-pane summary');
  await until('the map', () => studio(() => window.studioPanes.mapDraws() > 0)).catch(() => null);
  const names = await studio(() => Array.from(document.querySelectorAll('#map svg g.screen text:first-of-type'), (t) => t.textContent));
  check(DEMO_SCREENS.every((s) => names.includes(s)), 'the map pane shows an SVG with the demo\'s screens', JSON.stringify(names));
  const pictured = await studio(() => Array.from(document.querySelectorAll('#map svg g.screen image'),
    (i) => (i.getAttribute('href') || i.getAttribute('xlink:href') || '').slice(0, 22)));
  check(pictured.length === DEMO_SCREENS.length && pictured.every((h) => h === 'data:image/png;base64,'),
    'each screen of the map shows its picture', JSON.stringify(pictured));
  await page.click('#map svg g.screen:has(title:text-is("screen2"))');
  const cursorLine = await studio(() => window.studioPanes.cursorLine());
  check(/^\s*screen library\b/.test(cursorLine), 'clicking a screen moves the editor to its definition', cursorLine);

  // ---- the index: the kit's page of the world, its line marks jumps
  await page.click('#index-pane summary');
  await until('the index', () => studio(() => window.studioPanes.indexDraws() > 0)).catch(() => null);
  const headings = await studio(() => Array.from(document.querySelectorAll('#world-index #screens h3'),
    (h) => h.firstChild.textContent.trim()));
  check(JSON.stringify(headings) === JSON.stringify(DEMO_SCREENS), 'the index pane lists the demo\'s screens', JSON.stringify(headings));
  check(await studio(() => document.querySelectorAll('#world-index #screens img[src^="data:image/png"]').length) === DEMO_SCREENS.length,
    'each screen with its picture');
  const mark = '#world-index #object-8 h3 .at';
  const markLine = Number(await page.getAttribute(mark, 'data-line'));
  await page.click(mark);
  const atMark = await studio(() => window.studioPanes.cursorLine());
  const sourceNow = await studio(() => window.studio.source());
  check(/^\s*object key\b/.test(atMark) && sourceNow.split('\n')[markLine - 1].trim() === atMark.trim(),
    'clicking a source mark in the index moves the editor to its line', markLine + ': ' + atMark);
  await page.focus('#world-index #object-1 h3 .at');
  await page.keyboard.press('Enter');
  check(/^\s*object cell_room\b/.test(await studio(() => window.studioPanes.cursorLine())), 'and so does Enter on one');
  await page.click('#index-pane summary');  // the game pane keeps its room

  // ---- the lines run
  const source = await studio(() => window.studio.source());
  const looked = lineOf(source, 'print "A cold cell of grey stone');
  const elsewhere = lineOf(source, 'THE LIBRARY. Shelves');
  check(!(await studio(() => window.studioPanes.linesRun())).includes(looked), 'nothing is marked before the player acts');
  await waiting();
  await game().focus('#stage');
  await page.keyboard.press('Enter');  // START GAME
  await waiting();
  await page.keyboard.type('look around');
  await page.keyboard.press('Enter');
  await waiting();
  const run = await until('the marks', async () => {
    const lines = await studio(() => window.studioPanes.linesRun());
    return lines.includes(looked) ? lines : null;
  }).catch(() => studio(() => window.studioPanes.linesRun()));
  check(run.includes(looked), 'after LOOK AROUND the line of the command that ran is marked',
    JSON.stringify(run) + ' ' + (await studio(() => window.studioPanes.coverageMessages())));
  check(!run.includes(elsewhere), 'a screen not yet entered is not marked');
  check(await studio(() => document.querySelectorAll('#editor .cm-ran').length > 0), 'the marked lines are shown in the editor');

  // Two lines typed above it: the mark moves with its line, and a rebuild
  // (a new game) leaves it there.
  await studio(() => window.studio.select('# ---- the cell'));
  await page.keyboard.press('Home');
  await page.keyboard.type('# one\n# two\n');
  // A loaded machine may let the studio build between two keys: the rebuild
  // waited for is the one with both lines in.
  await until('the rebuild', () => studio(() => !window.studio.pending() && window.studio.builds() >= 2 &&
    window.studio.source().includes('# one\n# two\n# ---- the cell')));
  const moved = await studio(() => window.studioPanes.linesRun());
  check(moved.includes(looked + 2) && !moved.includes(looked), 'a mark moves with its line through an edit and a rebuild', JSON.stringify(moved));
  // The kit lays the map out in its worker, a moment after the build.
  check(await until('the map again', () => studio(() => window.studioPanes.mapDraws() >= 2)).catch(() => false),
    'the open map is drawn again after the rebuild');
  // After the rebuild the game goes on, and what it runs now is placed by
  // the new build's lines: the branch of the if that ran, not the other.
  const edited = await studio(() => window.studio.source());
  const held = lineOf(edited, 'print "The bones of a prisoner'), other = lineOf(edited, 'print "The prisoner\'s hand');
  await game().focus('#stage');
  await waiting();
  await page.keyboard.type('look at skeleton');
  await page.keyboard.press('Enter');
  const later = await until('the skeleton\'s marks', async () => {
    const lines = await studio(() => window.studioPanes.linesRun());
    return lines.includes(held) ? lines : null;
  }).catch(() => studio(() => window.studioPanes.linesRun()));
  check(later.includes(held) && !later.includes(other), 'after the rebuild the branch that ran is marked, the other not',
    JSON.stringify([held, other, later]));
  await page.uncheck('#show-coverage');
  check(await studio(() => getComputedStyle(document.querySelector('#editor .cm-ran')).backgroundColor === 'rgba(0, 0, 0, 0)'),
    'the toggle hides the marks');
  await page.check('#show-coverage');

  // ---- the room view: the straw dragged 20 pixels right and 10 up is at
  // its new place in the source, in the view and, by the reload, in the
  // game, which goes on where it was. (A reload keeps the picture on show
  // until the next change of screen: the player goes up and back down.)
  const command = async (text) => {
    await game().focus('#stage');
    await waiting();
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await waiting();
  };
  for (const c of ['pull stone', 'take key', 'open hand', 'unlock door with key']) await command(c);
  const room = () => game().evaluate(() => Array.from(window.veldrask.screen().pixels).slice(0, 320 * 109));
  await page.click('#map-pane summary');
  await page.click('#room-pane summary');
  const straw = () => studio(() => (window.studioPanes.roomPlaced() || []).find((o) => o.object === 'straw'));
  const before = await until('the room view', straw).catch(() => null);
  check(before && before.x === 4 && before.y === 82 && before.width > 0 &&
        await page.inputValue('#room-screen') === 'cell',
    'the room view shows the cell with the straw where the source puts it', JSON.stringify(before));
  if (before) {
    const shownBefore = await room();
    const restartsBefore = await studio(() => window.studio.restarts());
    await page.locator('#room').scrollIntoViewIfNeeded();
    const box = await page.locator('#room').boundingBox();
    const scale = box.width / 320;
    const from = { x: box.x + (before.x + before.width / 2) * scale, y: box.y + (before.y + before.height / 2) * scale };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let step = 1; step <= 5; step++) await page.mouse.move(from.x + 4 * step * scale, from.y - 2 * step * scale);
    await page.mouse.up();
    const moved = await studio(() => /condition heap "art\/cell_straw.png" (at [^\n]*)/.exec(window.studio.source())[1]);
    check(moved === 'at 24, 72', 'dragging the straw rewrites its "at" in the source', moved);
    await until('the reload', () => studio((n) => !window.studio.pending() && window.studio.restarts() > n &&
      window.studio.lastReload() !== null, restartsBefore)).catch(() => null);
    const outcome = await studio(() => window.studio.lastReload());
    await command('u');
    await command('d');
    const shownAfter = await room();
    const inside = (r, x, y) => x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    const now = { ...before, x: 24, y: 72 };
    const changed = [];
    for (let i = 0; i < shownBefore.length; i++) if (shownBefore[i] !== shownAfter[i]) changed.push([i % 320, Math.floor(i / 320)]);
    const stray = changed.filter(([x, y]) => !inside(before, x, y) && !inside(now, x, y));
    check(outcome === 'kept' && changed.some(([x, y]) => inside(now, x, y) && !inside(before, x, y)) && stray.length === 0,
      'and the game, keeping the place, shows the straw there and changes nothing else',
      outcome + ', ' + changed.length + ' pixels changed, ' + stray.length + ' outside the two places');
    const after = await until('the room view redrawn', async () => {
      const o = await straw();
      return o && o.x === 24 && o.y === 72 ? o : null;
    }).catch(() => straw());
    check(after && after.x === 24 && after.y === 72, 'the room view is drawn from the new source', JSON.stringify(after));
  }
  await page.click('#room-pane summary');

  // ---- the palette
  await page.click('#palette-pane summary');
  await until('the game\'s palette', () => studio(() => window.studioPanes.swatches() === 256)).catch(() => null);
  check(await studio(() => window.studioPanes.swatches()) === 256 && await studio(() => document.querySelectorAll('#swatches .swatch').length) === 256,
    'the palette view shows 256 swatches of the game\'s palette');
  const dac = await game().evaluate(() => window.veldrask.dac());
  const c15 = await studio(() => window.studioPanes.colour(15));
  const widen = (c) => ((c << 2) | (c >> 4)) & 0xFF;
  check(JSON.stringify(c15) === JSON.stringify(dac.slice(45, 48).map(widen)), 'a swatch is the DAC\'s colour', JSON.stringify([c15, dac.slice(45, 48)]));
  await page.hover('#swatches .swatch:nth-child(16)');
  const hovered = await studio(() => document.getElementById('palette-info').textContent);
  check(/^15: #[0-9A-F]{6} \(\d+, \d+, \d+\)$/.test(hovered), 'hovering a swatch tells its index and colour', hovered);

  // A picture's own palette, chosen in the view or taken up in the picture list.
  await page.click('#pictures-pane summary');
  const ways = [
    ['the chooser', 'art/cell.png', () => page.selectOption('#palette-source', 'art/cell.png')],
    ['the picture list', 'art/hall.png', () => page.click('#pictures input[aria-label="Name of art/hall.png"]')],
  ];
  for (const [way, name, choose] of ways) {
    await choose();
    await until(name + '\'s palette', () => studio((n) => document.getElementById('palette-info').textContent.startsWith(n), name));
    const plte = plteOf(fs.readFileSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', name)));
    const shown = await studio(() => [window.studioPanes.colour(1), window.studioPanes.colour(255)]);
    const expected = [Array.from(plte.subarray(3, 6)), plte.length >= 768 ? Array.from(plte.subarray(765, 768)) : [0, 0, 0]];
    check(JSON.stringify(shown) === JSON.stringify(expected), 'a picture chosen in ' + way + ' shows its PNG\'s own palette',
      JSON.stringify([shown, expected]));
  }
}

// The PLTE chunk of a PNG, to check the kit's reading against.
function plteOf(png) {
  for (let at = 8; at + 8 <= png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    if (type === 'PLTE') return png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  return null;
}

(async () => {
  try {
    await withChromium(chromium, CHROMIUM, build, async (context, base) => {
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(base + '/studio/');
      await panes(page);
      check(errors.length === 0, 'no errors on the page', errors.join('\n'));
    });
  } catch (e) {
    check(false, 'the studio\'s views', e.stack || e);
  }
  finish();
})();
