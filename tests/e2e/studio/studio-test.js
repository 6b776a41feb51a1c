// The studio in Debian's Chromium: it opens on the demo and plays it; a new
// project starts from the two-room starter; a text typed into the editor is
// in the game after START GAME and one command; a mistake typed is marked at
// its line and leaves the game alone; its fix clears the mark; a picture the
// source names is found once it is added; a text changed while playing goes
// on where the player was, and an object added starts from the title; the
// project exports as a zip of
// its source and built game, the game downloads as a folder the desktop
// replay plays, a bad zip is refused and a good one imported; projects are
// switched, renamed and deleted, and after a reload the last one is open
// again with its last change; the game pane is headed by the game's window
// name; Enter indents inside braces; and a key typed during a build is
// handled while the build runs, the kit building in a worker.
//
//   node tests/e2e/studio/studio-test.js BUILD
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { unzipSync, zipSync } = require(path.join(build, 'web-node', 'studio', 'node_modules', 'fflate'));
const { audit, loadFont, textAt, TEXT_ROWS, LIMIT, until, withChromium, checks } = require('../browser/helpers.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const GAME_FILES = ['GAME.DAT', 'CHAR.DAT', 'begin.gfx', 'END.gfx', 'end1.gfx', 'end2.gfx', 'end3.gfx',
  'end4.gfx', 'end5.gfx'];
const root = path.join(__dirname, '..', '..', '..');

const { check, finish } = checks();

// The zip a click on BUTTON downloads, as { name: bytes }.
async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  const file = await download.path();
  return { name: download.suggestedFilename(), entries: unzipSync(new Uint8Array(fs.readFileSync(file))) };
}

async function studioPage(context, base, scratch) {
  let font = loadFont(path.join(build, 'games', 'demo', 'CHAR.DAT'));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => d.accept());
  // Everything the page asks for must come from the studio's own server.
  const foreign = [];
  page.on('request', (r) => { if (!r.url().startsWith(base) && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) foreign.push(r.url()); });

  const opened = Date.now();
  await page.goto(base + '/studio/');
  const game = () => page.frame({ url: /\/play\// });
  const studio = (fn, arg) => page.evaluate(fn, arg);
  const restarts = () => studio(() => window.studio.restarts());
  const rows = async () => {
    const s = await game().evaluate(() => window.veldrask.screen());
    return s && s.mode === 0x13 ? TEXT_ROWS.map((y) => textAt(s, font, y)) : null;
  };
  const waiting = () => game().waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
  const titleShown = () => until('the title menu', async () => {
    const r = await rows();
    return r && r[2].includes('START GAME');
  });
  const settled = (what, fn) => until(what, () => studio(fn)).catch(() => null);
  // Types a command into the game; the rows once one of them holds want, or
  // the last rows seen if none came to.
  const answer = async (command, want) => {
    await page.keyboard.type(command);
    await page.keyboard.press('Enter');
    return until('the reply to ' + command, async () => {
      const r = await rows();
      return r && r.some((t) => t.includes(want)) ? r : null;
    }).catch(async () => rows());
  };
  // A change of the source in one edit, as a paste makes it: typed key by
  // key, a loaded machine lets the studio build the half-typed text between
  // two keys, and undo take back only the last few.
  const edit = (text) => page.keyboard.insertText(text);
  // The project list as the author sees it, the open one marked.
  const listed = () => studio(() => Array.from(document.querySelectorAll('#project-list option'),
    (o) => (o.selected ? '*' : '') + o.textContent).join(', '));

  await until('the first build to start the game', () => studio(() => window.studio && window.studio.restarts() === 1));
  await titleShown();
  check(true, 'the studio opens on the demo and its game pane shows the title (' + (Date.now() - opened) + ' ms)');
  // The auditor on the studio and on its game pane, the title showing and
  // then the game being played.
  for (const state of ['the title', 'playing']) {
    if (state === 'playing') {
      await game().focus('#stage');
      await game().press('#stage', 'Enter');
      await waiting();
    }
    const serious = (await audit(page, build, 'the studio, ' + state)).concat(await audit(game(), build, 'the studio\'s game pane, ' + state));
    check(serious.length === 0, 'audit: no serious or critical violation in the studio, ' + state, serious.map((v) => v.id).join(', '));
  }

  // A new project: the starter game, built and playing.
  await page.click('#project-new');
  await until('the starter to start', async () => (await restarts()) === 2);
  const starter = await studio(() => window.studioProjects.state().current.name);
  font = loadFont(Buffer.from(await studio(() => Array.from(window.studioProjects.built()['CHAR.DAT']))));
  await titleShown();
  const both = await until('the list', async () => ((await listed()) === '*New game, The demo' ? true : null))
    .catch(() => listed());
  check(starter === 'New game' && both === true &&
        (await studio(() => window.studio.source())).includes('A cell of grey stone'),
    'New opens the starter game as a project of its own beside the demo and plays it', starter + ' ' + both);
  // Saves are filed under the ifid, so a new game must not share the starter's.
  const ifidOf = (source) => (/^ifid "([^"]*)"/m.exec(source) || [])[1];
  const ownIfid = ifidOf(await studio(() => window.studio.source()));
  check(/^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$/.test(ownIfid || '') &&
        ownIfid !== ifidOf(fs.readFileSync(path.join(root, 'games', 'template', 'game.vgs'), 'utf8')) &&
        await studio(() => window.studio.messages()) === '',
    'the new game has an ifid of its own, so its build warns of nothing', ownIfid);

  // A change of a text, typed over the old one.
  check(await studio(() => window.studio.select('A cell of grey stone')), 'the starter has the text to change');
  await edit('A warm cell of red brick');
  await until('the rebuild', async () => (await restarts()) === 3 && !(await studio(() => window.studio.pending())));
  await titleShown();
  console.log('     (the rebuild took ' + (await studio(() => window.studio.lastBuildMs())).toFixed(0) + ' ms)');
  await waiting();
  await game().focus('#stage');
  await page.keyboard.press('Enter');
  await waiting();
  const reply = await answer('look around', 'A warm cell of red brick');
  check(reply && reply.some((t) => t.includes('A warm cell of red brick')),
    'after the change the game answers LOOK AROUND with the new text', JSON.stringify(reply));

  // A mistake: marked where the kit says, and the game keeps playing.
  const source = await studio(() => window.studio.source());
  const line = source.slice(0, source.indexOf('setc door open')).split('\n').length;
  check(await studio(() => window.studio.select('setc door open')), 'the starter has the statement to break');
  await edit('setc door ajar');
  await settled('the failed build', () => !window.studio.pending() && window.studio.marks() > 0);
  const messages = await studio(() => window.studio.messages());
  check(messages.startsWith('game.vgs:' + line + ':') && messages.includes("no condition 'ajar'"),
    'the kit reports the mistake at its line', messages);
  const marked = await page.evaluate(() => {
    const el = document.querySelector('.cm-lintRange-error');
    return el ? el.closest('.cm-line').textContent : null;
  });
  check(marked && marked.includes('setc door ajar'), 'the editor marks the line of the mistake', marked);
  check(await restarts() === 3, 'a failed build leaves the game playing');

  await page.keyboard.press('Control+z');
  await settled('the fixed build', () => !window.studio.pending() && window.studio.marks() === 0);
  check(await studio(() => window.studio.marks()) === 0 && await studio(() => window.studio.messages()) === '',
    'undoing the mistake clears the mark');

  // A picture named in the source before it is in the project.
  check(await studio(() => window.studio.select('screen room "art/room.png"')), 'the starter has the screen to change');
  await edit('screen room "art/dungeon.png"');
  await settled('the build without the picture', () => !window.studio.pending() && window.studio.marks() > 0);
  const missing = await studio(() => window.studio.messages());
  check(/^game\.vgs:\d+:\d+: error: .*dungeon\.png/.test(missing), 'a picture not in the project is reported', missing);
  await page.setInputFiles('#add-pictures', {
    name: 'dungeon.png', mimeType: 'image/png',
    buffer: fs.readFileSync(path.join(root, 'games', 'template', 'art', 'room.png')),
  });
  await settled('the build with the picture', () => !window.studio.pending() && window.studio.marks() === 0);
  check(await studio(() => window.studio.messages()) === '' &&
        (await studio(() => window.studio.pictures())).includes('art/dungeon.png'),
    'an added picture is in the list and the source builds with it', await studio(() => window.studio.messages()));

  // While playing: a changed text goes into the running game, which stays
  // where it was; another object does not fit, and the game starts over.
  const reloaded = (outcome) => settled('the build in the running game',
    () => !window.studio.pending() && window.studio.lastReload() !== null).then(() => studio(() => window.studio.lastReload()));
  check(await studio(() => window.studio.select('A stout door')), 'the starter has the text to change');
  await edit('A stout oak door');
  const keptOutcome = await reloaded();
  const keptRows = await rows();
  check(keptOutcome === 'kept' && keptRows && !keptRows[2].includes('START GAME'),
    'a changed text keeps the place: no title', keptOutcome + ' ' + JSON.stringify(keptRows));
  await waiting();
  await game().focus('#stage');
  const oak = await answer('look door', 'A stout oak door');
  check(oak && oak.some((t) => t.includes('A stout oak door')),
    'and the next command answers with the new text', JSON.stringify(oak));

  // Put before the brace that stays, so that the source keeps its brackets paired.
  check(await studio(() => window.studio.select('object door ')), 'the starter has an object to put another before');
  await edit('object pebble { name "PEBBLE" screen room } object door ');
  const titleOutcome = await reloaded();
  const said = await page.textContent('#status');
  check(titleOutcome === 'title' && /does not fit the place you were at/.test(said),
    'another object does not fit: the status line says so', titleOutcome + ' ' + said);
  await titleShown();
  check(true, 'and the game starts from its title');

  // The project as a zip: the source, the pictures, and the game it built.
  const exported = await downloaded(page, '#project-export');
  const names = Object.keys(exported.entries);
  const vgs = exported.entries['game.vgs'] ? Buffer.from(exported.entries['game.vgs']).toString() : '';
  check(exported.name === 'new-game.zip' && vgs.includes('A warm cell of red brick') && names.includes('art/dungeon.png') &&
        GAME_FILES.every((n) => names.includes('built/' + n)),
    'Export saves the source, its pictures and the nine game files', exported.name + ' ' + names.join(' '));

  // The game alone, as a folder the desktop version plays.
  const game_zip = await downloaded(page, '#project-download');
  const folder = path.join(scratch, 'unzipped');
  for (const [name, data] of Object.entries(game_zip.entries)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), data);
  }
  const keys = path.join(scratch, 'look.keys');
  fs.writeFileSync(keys, 'Enter\n"look around" Enter expect "A warm cell of red brick"\n');
  const played = childProcess.spawnSync(path.join(build, 'bin', 'veldrask-replay'),
    ['--dir', path.join(folder, 'new-game'), '--keys', keys, '--snap-dir', scratch], { encoding: 'utf8' });
  check(GAME_FILES.concat(['game.iFiction']).every((n) => Object.keys(game_zip.entries).includes('new-game/' + n)) &&
        [0, 3].includes(played.status),
    'Download game gives a folder of the game files and its card that the desktop replay plays',
    Object.keys(game_zip.entries).join(' ') + ' ' + played.stderr);

  // The game as one file, which the desktop kit reads and packs alike.
  const [fileDownload] = await Promise.all([page.waitForEvent('download'), page.click('#project-game-file')]);
  const gameFile = path.join(scratch, 'new-game.veldrask'), repacked = path.join(scratch, 'again.veldrask');
  await fileDownload.saveAs(gameFile);
  const kitProgram = path.join(build, 'bin', 'veldrask-kit');
  const checked = childProcess.spawnSync(kitProgram, ['check', gameFile], { encoding: 'utf8' });
  const repack = childProcess.spawnSync(kitProgram, ['pack', path.join(folder, 'new-game'), '-o', repacked],
    { encoding: 'utf8' });
  check(fileDownload.suggestedFilename() === 'new-game.veldrask' && checked.status === 0 && repack.status === 0 &&
        Buffer.compare(fs.readFileSync(gameFile), fs.readFileSync(repacked)) === 0,
    'Download game file gives the game file that the desktop kit packs of the downloaded folder',
    fileDownload.suggestedFilename() + ' ' + checked.stdout + repack.stderr);

  // Zips that hold no project are refused, each with its reason, and the
  // project stays as it was.
  const before = await studio(() => window.studio.source());
  const text = (t) => new TextEncoder().encode(t);
  const bad = [
    ['notes.zip', Buffer.from('not a zip'), 'it is not a zip file'],
    ['pictures.zip', zipSync({ 'art/room.png': exported.entries['art/room.png'] }), 'it holds no game source'],
    ['two.zip', zipSync({ 'a.vgs': text('verb go "GO"'), 'b.vgs': text('verb go "GO"') }), 'none of them is game.vgs'],
    ['escape.zip', zipSync({ 'game.vgs': text(''), 'art/../../x.png': text('') }), 'outside its own folder'],
    // 96 MB of pictures in a zip of a few hundred KB
    ['huge.zip', zipSync({ 'game.vgs': text(''), 'a.png': new Uint8Array(32 << 20), 'b.png': new Uint8Array(32 << 20),
      'c.png': new Uint8Array(32 << 20) }, { level: 1 }), 'more than 64 MB uncompressed'],
    ['deep.zip', zipSync({ 'game.vgs': text(''), ['d/'.repeat(40) + 'x.png']: text('') }), 'not a plain path'],
    ['nameless.zip', zipSync({ 'game.vgs': text(''), '': text('') }), 'not a plain path ("")'],
    ['twice.zip', zipSync({ 'game.vgs': text(''), 'art//key.png': text('a'), 'art/key.png': text('b') }),
      'art//key.png and art/key.png, which are the same file'],
  ];
  for (const [name, bytes, reason] of bad) {
    await page.setInputFiles('#project-import', { name, mimeType: 'application/zip', buffer: Buffer.from(bytes) });
    const refused = await until('the refusal', async () => {
      const t = await page.textContent('#status');
      return t.startsWith(name) ? t : null;
    }).catch(() => page.textContent('#status'));
    check(refused.startsWith(name + ' was not imported: ') && refused.includes(reason) &&
          await studio(() => window.studio.source()) === before && (await listed()) === '*New game, The demo',
      'a zip with no project (' + name + ') is refused with its reason and changes nothing', refused);
  }

  // The exported zip, as a zip of its folder, comes back as a project of its own.
  const inFolder = Object.fromEntries(Object.entries(exported.entries).map(([n, d]) => ['new-game/' + n, d]));
  await page.setInputFiles('#project-import', { name: 'new-game.zip', mimeType: 'application/zip',
    buffer: Buffer.from(zipSync(inFolder)) });
  await until('the import', () => studio(() => window.studioProjects.state().current.name === 'new-game'));
  await settled('its build', () => !window.studio.pending() && window.studio.restarts() >= 4);
  check((await studio(() => window.studio.source())).includes('A warm cell of red brick') &&
        (await studio(() => window.studio.pictures())).includes('art/dungeon.png') &&
        await studio(() => window.studio.messages()) === '',
    'an exported zip imports as a project that builds');

  // Another project opened from the list, renamed; one deleted; and back.
  const idOf = (name) => studio((n) => Array.from(document.querySelectorAll('#project-list option'))
    .find((o) => o.textContent === n).value, name);
  await page.selectOption('#project-list', await idOf('New game'));
  await until('the starter project', () => studio(() => window.studioProjects.state().current.name === 'New game'));
  check((await studio(() => window.studio.source())).includes('A warm cell of red brick'),
    'a project opened from the list has its own source');
  await page.fill('#project-name', 'Cellar');
  await page.press('#project-name', 'Enter');
  await until('the new name', async () => (await listed()).includes('Cellar'));
  await page.selectOption('#project-list', await idOf('The demo'));
  await until('the demo project', () => studio(() => window.studioProjects.state().current.name === 'The demo'));
  await page.click('#project-delete');
  const afterDelete = await until('the deletion', async () => {
    const l = await listed();
    return l.replace('*', '') === 'Cellar, new-game' ? l : null;
  }).catch(() => listed());
  check(afterDelete.replace('*', '') === 'Cellar, new-game',
    'a renamed project is listed by its new name, and a deleted one is gone', afterDelete);
  await page.selectOption('#project-list', await idOf('new-game'));
  await until('the imported project', () => studio(() => window.studioProjects.state().current.name === 'new-game'));

  // A last change, then straight away a reload: the change is kept as the
  // page goes, and the project opened last is the one that comes back.
  check(await studio(() => window.studio.select('A heavy iron key.')), 'the imported project has the text to change');
  await edit('A small brass key.');
  await page.reload();
  await until('the reloaded studio', () => studio(() => window.studio && window.studio.restarts() === 1));
  check(await studio(() => window.studioProjects.state().current.name) === 'new-game' &&
        (await studio(() => window.studio.source())).includes('A small brass key.'),
    'after a reload the last project is open with its last change',
    JSON.stringify(await studio(() => window.studioProjects.state())));
  const kept = await until('the list', async () => ((await listed()) === 'Cellar, *new-game' ? true : null))
    .catch(() => listed());
  check(kept === true, 'the project list is kept, the last one open', kept);

  // The game pane is headed by the game's window name, and follows the
  // project that is open.
  const heading = () => game().textContent('h1');
  const headed = await until('the pane\'s heading', async () => ((await heading()) === 'My First Game' ? true : null))
    .catch(() => heading());
  await page.click('#project-demo');
  await until('the demo again', () => studio(() => window.studio.source().includes('window "The Keep of Veldrask"') &&
    !window.studio.pending()));
  const demoHeaded = await until('the demo\'s heading', async () => ((await heading()) === 'The Keep of Veldrask' ? true : null))
    .catch(() => heading());
  check(headed === true && demoHeaded === true, 'the game pane is headed by the game\'s window name', headed + ' / ' + demoHeaded);

  // Enter inside braces indents the new line to its level; a '}' typed at
  // its start takes it back one.
  check(await studio(() => window.studio.select('object cell_room {')), 'the demo has an object to type into');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  const afterBrace = await studio(() => window.studioPanes.cursorLine());
  await page.keyboard.type('on x {');
  await page.keyboard.press('Enter');
  const nested = await studio(() => window.studioPanes.cursorLine());
  await page.keyboard.type('}');
  const closed = await studio(() => window.studioPanes.cursorLine());
  check(afterBrace === "  " && nested === '    ' && closed === '  }', 'Enter indents inside braces, and } takes a level back',
    JSON.stringify([afterBrace, nested, closed]));

  // Keys typed while the kit builds: each is handled as it comes, not after
  // the build. Builds start 30 ms after the last key, so keys 40 ms apart
  // land inside them.
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.keyboard.type('# ');
  await studio(() => {
    window.keysSeen = [];
    document.addEventListener('keydown', (ev) => window.keysSeen.push([ev.timeStamp, performance.now()]), true);
  });
  await page.keyboard.type('while the kit builds, the keys go on', { delay: 40 });
  await settled('the last build', () => !window.studio.pending());
  const during = await studio(() => {
    const builds = window.studio.buildTimes();
    return window.keysSeen.map(([sent, handled]) => {
      const b = builds.find(([from, to]) => sent > from && sent < to);
      return b ? { late: handled - sent, early: b[1] - handled } : null;
    }).filter(Boolean);
  });
  // Most rather than all: a key that comes as a build ends may be handled
  // a moment after it. A build on the page's own thread lets none through.
  const through = during.filter((k) => k.early > 0).length;
  check(during.length > 0 && through * 2 >= during.length,
    'keys that come during a build are handled before the build is done',
    through + ' of ' + during.length + ': ' + JSON.stringify(during.filter((k) => k.early <= 0).slice(0, 5)));
  if (during.length) console.log('     (' + during.length + ' keys came during builds, handled within ' +
    Math.max(...during.map((k) => k.late)).toFixed(1) + ' ms)');

  check(errors.length === 0, 'no errors on the page', errors.join('\n'));
  check(foreign.length === 0, 'nothing is loaded from elsewhere', foreign.join(' '));
  await page.close();
}

(async () => {
  // What the page downloads and what the test unpacks from it.
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-studio-'));
  try {
    await withChromium(chromium, CHROMIUM, build, (context, base) => studioPage(context, base, scratch));
  } catch (e) {
    check(false, 'the studio', e.stack || e);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  finish();
})();
