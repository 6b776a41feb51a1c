// The browser version in a real browser: Playwright drives Debian's Chromium
// headless against the pages of BUILD/web and BUILD/web-check served on
// localhost.
//
//   node tests/e2e/browser/browser-test.js BUILD [check|game|gamefile|keeps|shelf]...
//
// "check" runs the platform check page (every platform function, the key
// translation through real key events); "game" plays the demo game (title,
// START GAME, a command and its reply, F10 Y, then its whole walkthrough),
// reads its words in the transcript, the live region and the voice, and
// loads other game folders. Where the engine's screen matters it is compared
// with what veldrask-replay shows after the same keys. "gamefile" plays the
// demo's game file from ?game=, chosen and dropped, and refuses bad ones.
// "keeps" checks what the page keeps across a reload and says when the browser has no voice.
// "shelf" keeps game files on the page's shelf, plays one from there, finds
// "Continue" after a reload, takes games off and shows a damaged one.
// "phone" plays the demo on an emulated phone, "offline" plays it there
// with the network off, "audit" runs axe-core on it and tabs through it
// (phone.js). All of them by default.
// Prints one line per check and "N passed, N failed".
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const build = path.resolve(process.argv[2] || 'build');
const parts = process.argv.slice(3).length ? process.argv.slice(3)
  : ['check', 'game', 'gamefile', 'keeps', 'shelf', 'phone', 'offline', 'audit'];
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { audit, readPng, loadFont, textAt, TEXT_ROWS, LIMIT, until, withChromium, checks, playScript, screenOf } = require('./helpers.js');
const phone = require('./phone.js');

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const GAME_FILES = ['GAME.DAT', 'CHAR.DAT', 'begin.gfx', 'END.gfx',
  'end1.gfx', 'end2.gfx', 'end3.gfx', 'end4.gfx', 'end5.gfx'];

const { check, finish } = checks();


// The palette indices of an 8-bit indexed PNG (the replay's snapshots).
function readIndexedPng(file) {
  const { width, height, samples } = readPng(fs.readFileSync(file), { 3: 1 }, file + ': not an 8-bit indexed PNG');
  return { width, height, pixels: samples };
}

// Runs veldrask-replay on a key script in a fresh folder, which then holds
// its snapshots; exit status 3 (the script ended while the game waited for a
// key) counts as planned.
function replay(gameDir, script, extra = () => []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-replay-'));
  fs.writeFileSync(path.join(dir, 'keys'), script);
  try {
    execFileSync(path.join(build, 'bin', 'veldrask-replay'),
      ['--dir', gameDir, '--keys', path.join(dir, 'keys'), '--snap-dir', dir, ...extra(dir)], { stdio: 'pipe' });
  } catch (e) {
    if (e.status !== 3) throw e;
  }
  return dir;
}

// What the headless engine shows after the same keys, when the game waits
// for the next one.
function replaySnapshot(gameDir, script) {
  const dir = replay(gameDir, script + ' snap shown\n');
  try {
    return readIndexedPng(path.join(dir, 'shown.png'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The transcript veldrask-replay writes for the same keys, its dates taken out.
function replayTranscript(gameDir, script) {
  const dir = replay(gameDir, script, (d) => ['--transcript', path.join(d, 'transcript.txt')]);
  try {
    return undated(fs.readFileSync(path.join(dir, 'transcript.txt'), 'utf8'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const undated = (text) => text.replace(/=== Veldrask, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ===/g, '=== Veldrask ===');

// The games of a transcript, each from its header on.
const gamesOf = (text) => text.split(/\n?(?==== Veldrask)/).filter((g) => g !== '');

async function focusIsOnTheGame(page) { return page.evaluate(() => document.activeElement.id === 'stage'); }

async function consoleOf(page) { return page.evaluate(() => window.veldrask.console()); }

// ---- the platform check page ----------------------------------------------------

async function checkPage(context, base) {
  const page = await context.newPage();
  await page.goto(base + '/web-check/');
  const text = await until('the check to get ready', async () => {
    const t = await consoleOf(page);
    return t.includes('check: ready') ? t : null;
  });
  for (const line of ['memory: ok', 'files: ok', 'video: ok', 'timer: runs'])
    check(text.includes(line + '\n'), 'platform check: ' + line, text);
  const pageTitle = await page.title();
  check(pageTitle === 'check: title', 'set_window_title names the page', pageTitle);
  const waited = /time: waited (\d+) ms/.exec(text);
  check(waited && Number(waited[1]) >= 90, 'wait_ms(100) waits', waited && waited[0]);

  // The pattern of the check (x / 20 + 16 * (y / 25)) through its palette.
  const screen = await screenOf(page);
  check(screen && screen.mode === 0x13 && screen.pixels[30 * 320 + 25] === 17, 'video memory and mode reach the page');
  const shown = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const box = c.getBoundingClientRect();
    const px = c.getContext('2d').getImageData(25, 30, 1, 1).data;
    return { ratio: box.width / box.height, rgb: [px[0], px[1], px[2]], style: getComputedStyle(c).imageRendering };
  });
  const widen = (c) => (c << 2) | (c >> 4);
  const want = screen ? [0, 1, 2].map((i) => widen(screen.dac[17 * 3 + i])) : [];
  check(JSON.stringify(shown.rgb) === JSON.stringify(want), 'the canvas shows the pixel in its DAC colour',
    JSON.stringify(shown.rgb) + ' vs ' + JSON.stringify(want));
  check(Math.abs(shown.ratio - 4 / 3) < 0.01, 'the screen is shown at 4:3', shown.ratio);
  check(shown.style === 'pixelated', 'the screen is scaled without smoothing', shown.style);

  // Real key events through the keyboard, then events a layout or NumLock
  // state would make, which Playwright's US keyboard cannot.
  const keys = [
    ['a', '1E61'], ['Shift+A', '1E41'], ['Digit1', '0231'], ['Enter', '1C0D'], ['Backspace', '0E08'],
    ['Space', '3920'], ['F1', '3B00'], ['F10', '4400'], ['ArrowUp', '4800'],
    ['Control+x', '2D18'], ['Alt+x', '2D00'], ['Numpad7', '4700'], ['Shift', null], ['Delete', '5300'],
  ];
  const synthetic = [
    [{ code: 'Numpad7', key: '7' }, '4737'],         // NumLock on (Playwright's keypad has it off)
    [{ code: 'NumpadDecimal', key: ',' }, '532E'],   // a keypad with a decimal comma
    [{ code: 'KeyY', key: 'z' }, '2C7A'],            // a German layout
    [{ code: 'KeyQ', key: '@', ctrlKey: true, altKey: true, altgr: true }, '0340'],  // AltGr+Q there
    [{ code: 'Quote', key: 'Dead' }, null],
    [{ code: 'KeyE', key: '\u00e9' }, null],          // no letter of the game's set
  ];
  let expected = '';
  const before = (await consoleOf(page)).length;
  for (const [k, code] of keys) {
    await page.keyboard.press(k);
    if (code) expected += 'key ' + code + '\n';
  }
  for (const [init, code] of synthetic) {
    await page.evaluate((init) => {
      const ev = new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, init));
      if (init.altgr) Object.defineProperty(ev, 'getModifierState', { value: (m) => m === 'AltGraph' });
      window.dispatchEvent(ev);
    }, init);
    if (code) expected += 'key ' + code + '\n';
  }
  await page.keyboard.press('T');
  expected += 'key 1454\n';
  const got = await until('the keys to arrive', async () => {
    const t = (await consoleOf(page)).slice(before);
    return t.length >= expected.length ? t : null;
  }).catch(async () => (await consoleOf(page)).slice(before));
  check(got === expected, 'browser keys become BIOS codes', '\n' + got + 'expected\n' + expected);

  const tones = await until('the tone to end', async () => {
    const t = await page.evaluate(() => window.veldrask.tones());
    return t.recent.slice(-2).join() === '440,0' ? t : null;
  }).catch(() => page.evaluate(() => window.veldrask.tones()));
  check(tones.recent.slice(-2).join() === '440,0' && tones.wave === 'square',
    'tone_on and tone_off play a square wave through WebAudio', JSON.stringify(tones));

  const prevented = await page.evaluate(() => {
    const ev = new KeyboardEvent('keydown', { key: 'F5', code: 'F5', bubbles: true, cancelable: true });
    window.dispatchEvent(ev);
    return ev.defaultPrevented;
  });
  check(prevented, 'game keys do not reach the browser (F5 does not reload)');
  await page.focus('#stage');
  await page.keyboard.press('Tab');
  const away = await page.evaluate(() => document.activeElement.id);
  await page.keyboard.press('Shift+Tab');
  const back = await page.evaluate(() => document.activeElement.id);
  check(away !== 'stage' && back === 'stage', 'Tab and Shift+Tab take the keyboard from the game and back', away + ' / ' + back);

  await page.keyboard.press('Escape');
  await until('the check to end', () => page.evaluate(() => window.veldrask.ended() !== null));
  const status = await page.evaluate(() => window.veldrask.status());
  check(status === 'The game has ended (exit code 5)', 'the page says that the program ended, with its code', status);
  const fatal = await page.evaluate(() => document.getElementById('fatal').textContent);
  check(fatal === 'check: notice', 'a fatal notice is shown on the page', fatal);

  // A program that breaks (a trap in the WebAssembly) is reported too.
  await page.goto(base + '/web-check/');
  await until('the check to get ready again', async () => (await consoleOf(page)).includes('check: ready'));
  await page.keyboard.press('Shift+K');
  const broke = await until('the crash report', () => page.evaluate(() => {
    const el = document.getElementById('fatal');
    return el.hidden ? null : el.textContent;
  })).catch(() => null);
  check(broke && broke.startsWith('The program stopped: '), 'a program that breaks is reported on the page', broke);
  await page.close();
}

// ---- the demo game -----------------------------------------------------------------

async function gamePage(context, base) {
  const gameDir = path.join(build, 'web', 'game');
  if (!fs.existsSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', 'game.vgs'))) {
    console.log('skip the game: this tree has no demo game');
    return;
  }
  if (!check(fs.existsSync(path.join(gameDir, 'CHAR.DAT')), 'the demo game is part of the web build', gameDir)) return;
  const font = loadFont(path.join(gameDir, 'CHAR.DAT'));
  const page = await context.newPage();
  await page.addInitScript(quietVoice);
  await page.goto(base + '/web/');
  const rows = async () => {
    const s = await screenOf(page);
    return s && s.mode === 0x13 ? { s, text: TEXT_ROWS.map((y) => textAt(s, font, y)) } : null;
  };

  const title = await until('the title menu', async () => {
    const r = await rows();
    return r && r.text[2].includes('START GAME') ? r : null;
  }).catch(() => null);
  check(title, 'the title menu appears');
  if (!title) return;

  // Screen 0 faded in, the game's opening text and the caret below it, as
  // the headless engine shows them.
  const opening = replaySnapshot(gameDir, 'Enter');
  await page.keyboard.press('Enter');
  const first = await until('screen 0', async () => {
    const r = await rows();
    if (!r || !r.s.dac.some((c) => c !== 0)) return null;
    return r.s.pixels.every((p, i) => p === opening.pixels[i]) ? r : null;
  }).catch(() => null);
  check(first, 'START GAME shows screen 0 with its opening text and the caret in the text window');
  if (!first) return;
  const pageTitle = await page.title();
  check(pageTitle === 'The Keep of Veldrask', 'the game names the page', pageTitle);
  const colours = new Set(first.s.pixels.slice(0, 109 * 320));
  check(colours.size > 4, 'screen 0 has its picture', colours.size);

  // A command and its reply: the browser must show exactly what the headless
  // engine shows after the same keys, and say it as the transcript does.
  const command = 'look around';
  const expected = replaySnapshot(gameDir, 'Enter "' + command + '" Enter');
  const expectedText = TEXT_ROWS.map((y) => textAt(expected, font, y));
  const expectedWords = replayTranscript(gameDir, 'Enter "' + command + '" Enter');
  const replyWords = expectedWords.slice(expectedWords.indexOf('> ' + command + '\n') + command.length + 3).trimEnd();
  await page.click('#read-aloud');
  check(await focusIsOnTheGame(page), 'the Read aloud button leaves the keyboard with the game');
  await page.keyboard.type(command);
  await page.keyboard.press('Enter');
  const same = (r) => r.s.pixels.every((p, i) => p === expected.pixels[i]);
  const reply = await until('the reply', async () => {
    const r = await rows();
    return r && same(r) ? r : null;
  }).catch(() => null);
  const shownText = reply ? reply.text : (await rows()).text;
  check(expectedText.includes(command) && expectedText[expectedText.indexOf(command) + 1] !== '' &&
        JSON.stringify(shownText) === JSON.stringify(expectedText),
    'a typed command is answered in the text window', JSON.stringify(shownText) + ' vs ' + JSON.stringify(expectedText));
  check(reply, 'the browser shows the same screen as veldrask-replay');

  // The page's own keys: sound off, a step down in volume (which turns it on
  // again), and a screenshot of the picture; the game sees none of them.
  const tonesBefore = (await page.evaluate(() => window.veldrask.tones())).started;
  await page.keyboard.press('Alt+m');
  const muted = await until('sound off', () => page.evaluate(() => !window.veldrask.sound().on)).catch(() => false);
  check(muted && (await page.evaluate(() => window.veldrask.status())) === 'Sound off', 'Alt+M turns the sound off');
  await page.keyboard.press('Alt+-');
  const quieter = await until('volume 90%', () => page.evaluate(() => {
    const s = window.veldrask.sound();
    return s.on && s.volume === 90;
  })).catch(() => false);
  check(quieter, 'Alt+- turns the sound down a step, and on');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Alt+p')]);
  const shotFile = path.join(os.tmpdir(), 'veldrask-shot-' + process.pid + '.png');
  await download.saveAs(shotFile);
  const shot = readIndexedPng(shotFile);
  fs.rmSync(shotFile, { force: true });
  check(/^veldrask-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()) && shot.pixels.every((p, i) => p === expected.pixels[i]),
    'Alt+P saves the picture as an indexed PNG', download.suggestedFilename());
  const afterKeys = await rows();
  check(afterKeys && same(afterKeys) &&
    (await page.evaluate(() => window.veldrask.tones())).started === tonesBefore,
  'the game saw none of them (no beep, the same screen)');
  await page.keyboard.press('Alt+=');

  const transcript = undated(await page.evaluate(() => window.veldrask.transcript()));
  check(transcript === expectedWords, 'the transcript holds what veldrask-replay\'s transcript holds',
    '\n' + transcript + 'expected\n' + expectedWords);
  const live = await until('the reply in the live region', async () => {
    const l = await page.evaluate(() => window.veldrask.live());
    return l.length && l[l.length - 1] === replyWords ? l : null;
  }).catch(() => page.evaluate(() => window.veldrask.live()));
  check(live[live.length - 1] === replyWords, 'the live region gets the reply, and not the command', JSON.stringify(live));
  check(await page.evaluate(() => document.getElementById('live').getAttribute('aria-live')) === 'polite',
    'the live region is polite');
  let spoken = await page.evaluate(() => window.veldrask.spoken());
  const readAt = spoken.lastIndexOf(replyWords);
  check(readAt > 0 && spoken[readAt - 1] === null,
    'the reply is read aloud after the Enter key interrupted the voice', JSON.stringify(spoken));
  await page.keyboard.press('x');
  await until('the voice to stop', async () => (await page.evaluate(() => window.veldrask.spoken())).length > spoken.length)
    .catch(() => null);
  spoken = await page.evaluate(() => window.veldrask.spoken());
  check(spoken[spoken.length - 1] === null, 'the next key interrupts the voice', JSON.stringify(spoken.slice(-2)));
  await page.keyboard.press('Backspace');
  await page.click('#read-aloud');
  check(await focusIsOnTheGame(page), 'the keyboard is still with the game after the words came');

  // F7 and slot 1; a reload of the page; LOAD GAME on the title and slot 1
  // bring the game back as it was.
  const samePicture = (a, b) => a && b && a.pixels.every((p, i) => p === b.pixels[i]) &&
    a.dac.every((c, i) => c === b.dac[i]);
  const waitKey = () => page.waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
  const beforeSave = await screenOf(page);
  await page.keyboard.press('F7');
  await waitKey();
  await page.keyboard.press('1');
  const kept = await until('the save in IndexedDB', () => page.evaluate(() =>
    window.veldrask.waiting() && window.veldrask.savesKept())).catch(() => false);
  check(kept && samePicture(await screenOf(page), beforeSave), 'F7 and a digit save, and the game goes on where it was');
  const leave = (d) => d.accept();  // the page asks before a game being played is left
  page.on('dialog', leave);
  await page.reload();
  page.off('dialog', leave);
  const titleAgain = await until('the title after the reload', async () => {
    const r = await rows();
    return r && r.text[2].includes('START GAME') ? r : null;
  }).catch(() => null);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');  // LOAD GAME
  await waitKey();
  await page.keyboard.press('1');
  // The room comes back as it was saved; the text window below it, the
  // transcript and the live region say the load and where the player is.
  const sameRoom = (a, b) => a && b && a.pixels.slice(0, 320 * 109).every((p, i) => p === b.pixels[i]) &&
    a.dac.every((c, i) => c === b.dac[i]);
  const resumed = await until('the saved game', async () => sameRoom(await screenOf(page), beforeSave)).catch(() => false);
  check(titleAgain && resumed, 'after a reload, LOAD GAME and the slot bring the game back as it was');
  const told = await until('the load said', async () => {
    const l = await page.evaluate(() => window.veldrask.live());
    return l.some((said) => said.includes('[Loaded slot 1]\nTHE CELL.')) ? l : null;
  }).catch(() => page.evaluate(() => window.veldrask.live()));
  check(told.some((said) => said.includes('[Loaded slot 1]\nTHE CELL.')) &&
    (await page.evaluate(() => window.veldrask.transcript())).includes('[Loaded slot 1]'),
  'the load is said in the live region and the transcript', JSON.stringify(told.slice(-3)));

  // Restart asks first; Export save downloads the game as it stands, and
  // Import save puts it into the next free slot.
  let asked = '';
  page.once('dialog', (d) => {
    asked = d.message();
    d.dismiss();
  });
  const runsBefore = await page.evaluate(() => window.veldrask.runs());
  await page.click('#restart');
  check(asked.startsWith('Restart the game') && (await page.evaluate(() => window.veldrask.runs())) === runsBefore,
    'Restart asks before it leaves a game being played', asked);
  await page.keyboard.type('look around');
  await page.keyboard.press('Enter');
  await until('the autosave in IndexedDB', () => page.evaluate(() =>
    window.veldrask.waiting() && window.veldrask.savesKept())).catch(() => null);
  const [exported] = await Promise.all([page.waitForEvent('download'), page.click('#export-save')]);
  const saveFile = path.join(os.tmpdir(), 'veldrask-save-' + process.pid + '.sav');
  await exported.saveAs(saveFile);
  const good = fs.readFileSync(saveFile);
  const magic = good.subarray(0, 8).toString('latin1');
  // The page reads the file after the change event, so it stays until then.
  const importOf = async (file) => {
    const before = await page.evaluate(() => window.veldrask.imports());
    await page.setInputFiles('#import-save', file);
    return until('the import', () => page.evaluate((n) => window.veldrask.imports() > n &&
      window.veldrask.imported(), before)).catch(() => '');
  };
  const imported = await importOf(saveFile);
  check(magic === 'VLDRSAVE' && imported.startsWith('The save is in slot 2'),
    'Export save and Import save move a save through a file', magic + ' / ' + imported);

  // A damaged save is refused with the load list's own words before any
  // question: the other slots are filled first, so that one that got
  // through would be met by the question whether to replace slot 9.
  const questions = [];
  const answerNo = (d) => {
    questions.push(d.message());
    d.dismiss();
  };
  page.on('dialog', answerNo);
  let filled = true;
  for (let slot = 3; slot <= 9; ++slot) filled = filled && (await importOf(saveFile)).startsWith('The save is in slot ' + slot);
  const flipped = Buffer.from(good);
  flipped[good.length - 1000] ^= 1;
  const damaged = [
    ['a byte changed past the header', flipped],
    ['a file cut short', good.subarray(0, good.length >> 1)],
    ['no save at all', Buffer.from('hello')],
  ];
  for (const [what, bytes] of damaged) {
    const file = path.join(os.tmpdir(), 'veldrask-damaged-' + process.pid + '.sav');
    fs.writeFileSync(file, bytes);
    const said = await importOf(file);
    fs.rmSync(file, { force: true });
    check(filled && said === 'This save is damaged' && questions.length === 0,
      'Import refuses ' + what + ' as the load list does, before it asks for a slot', said + ' / ' + questions);
  }
  await page.setInputFiles('#import-save', saveFile);
  await until('the question', () => questions.length > 0).catch(() => null);
  page.off('dialog', answerNo);
  fs.rmSync(saveFile, { force: true });
  check(questions[0] === 'All nine slots are taken. Put the save in slot 9 instead of the one there?',
    'with every slot taken, a good save is imported only after the player says so', questions[0]);

  await page.keyboard.press('F10');
  await page.keyboard.press('y');  // the page queues it while the confirmation opens
  await until('the end', () => page.evaluate(() => window.veldrask.ended() !== null)).catch(() => null);
  const status = await page.evaluate(() => window.veldrask.status());
  check(status === 'The game has ended (exit code 0)', 'F10 Y ends the game and the page says so', status);

  // The demo's walkthrough, from the title to the final screen and out,
  // played again from "Play again": the final screen must be the replay's.
  const walkthrough = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', 'walkthrough.keys'), 'utf8');
  const replayed = replay(gameDir, walkthrough);
  const finalScreen = readIndexedPng(path.join(replayed, 'final.png'));
  fs.rmSync(replayed, { recursive: true, force: true });
  await page.click('#play-again');
  const snaps = await playScript(page, walkthrough);
  check(snaps.final && snaps.final.pixels.every((p, i) => p === finalScreen.pixels[i]),
    'the walkthrough wins the demo with the same final screen as veldrask-replay');
  // The walkthrough's two games (the second begins after the victory) close
  // the page's transcript, in the order veldrask-replay printed them.
  const walkWords = gamesOf(replayTranscript(gameDir, walkthrough));
  const pageWords = gamesOf(undated(await page.evaluate(() => window.veldrask.transcript())));
  const tail = pageWords.slice(-walkWords.length);
  check(walkWords.length === 2 && JSON.stringify(tail) === JSON.stringify(walkWords),
    'the transcript holds the walkthrough\'s texts in order', '\n' + tail.join('') + 'expected\n' + walkWords.join(''));
  const [saving] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const saved = fs.readFileSync(await saving.path(), 'utf8');
  check(saved === await page.evaluate(() => window.veldrask.transcript()) && saving.suggestedFilename().endsWith('.txt'),
    'Download transcript saves the whole session', saving.suggestedFilename());
  check(await focusIsOnTheGame(page), 'the keyboard is with the game after the download');
  await until('the end', () => page.evaluate(() => window.veldrask.ended() !== null)).catch(() => null);
  const after = await page.evaluate(() => window.veldrask.status());
  check(after === 'The game has ended (exit code 0)', 'and leaves it through F10 Y', after);

  // Another game folder: without GAME.DAT the engine's own message is shown.
  const partial = GAME_FILES.filter((f) => f !== 'GAME.DAT').map((f) => path.join(gameDir, f));
  const runs = await page.evaluate(() => window.veldrask.runs());
  await page.setInputFiles('#pick-files', partial);
  await until('the failed start', () => page.evaluate((runs) =>
    window.veldrask.runs() > runs && window.veldrask.ended() !== null, runs)).catch(() => null);
  const text = await consoleOf(page);
  check(text === '1 Error while opening main game file....exiting\n', 'a game without GAME.DAT gets the engine\'s message', text);
  check(await page.evaluate(() => window.veldrask.status()) === 'The game has ended (exit code 1)', 'and its exit code');

  // The whole folder again, dropped on the page this time, its names in any
  // case. A broken namesake of GAME.DAT comes first but is last in byte
  // order, so the program's rule leaves it out.
  const files = GAME_FILES.concat(['GAME.TXT']).map((name) => ({
    name: name === 'GAME.DAT' ? 'Game.dat' : name.toLowerCase(),
    data: fs.readFileSync(path.join(gameDir, name)).toString('base64'),
  }));
  files.unshift({ name: 'game.dat', data: Buffer.from('junk').toString('base64') });
  const before = await page.evaluate(() => window.veldrask.runs());
  await page.evaluate((files) => {
    const dt = new DataTransfer();
    for (const f of files) {
      const bytes = Uint8Array.from(atob(f.data), (ch) => ch.charCodeAt(0));
      dt.items.add(new File([bytes], f.name));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
  const again = await until('the title of the dropped game', async () => {
    if ((await page.evaluate(() => window.veldrask.runs())) === before) return null;
    const r = await rows();
    return r && r.text[2].includes('START GAME') ? r : null;
  }).catch(() => null);
  check(again, 'dropping a complete game folder restarts at its title');
  const missing = await page.evaluate(() => document.getElementById('files').textContent);
  check(missing === ' Not used: game.dat.', 'all the files were taken, the namesake first in byte order', missing);
  const droppedTitle = await page.title();
  check(droppedTitle === 'The Keep of Veldrask', 'and GAME.TXT with them: the game names the page', droppedTitle);
  await page.close();
}

// ---- game files -----------------------------------------------------------------

// A server of another origin (another port) with the one game file: under
// /open/ it lets other sites read it (CORS), under /closed/ it does not.
// And two that no page should read to their end: /open/huge.veldrask says
// it is longer than any game file, /open/endless.veldrask never ends.
function otherOrigin(bytes, tooMany) {
  const server = http.createServer((req, res) => {
    const headers = { 'Content-Type': 'application/octet-stream' };
    if (req.url.startsWith('/open/')) headers['Access-Control-Allow-Origin'] = '*';
    if (req.url === '/open/huge.veldrask') {
      res.writeHead(200, { ...headers, 'Content-Length': String(tooMany) }).write(bytes);
    } else if (req.url === '/open/endless.veldrask') {
      res.writeHead(200, headers);
      const block = Buffer.alloc(1 << 20);
      const more = () => { while (!res.destroyed && res.write(block)); };
      res.on('drain', more);
      more();
    } else {
      res.writeHead(200, headers).end(bytes);
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function gameFilePage(context, base) {
  const demoDir = path.join(build, 'games', 'demo');
  if (!fs.existsSync(path.join(demoDir, 'game.iFiction'))) {
    console.log('skip the game files: this tree has no demo game');
    return;
  }
  const gameDir = path.join(build, 'web', 'game');
  const font = loadFont(path.join(demoDir, 'CHAR.DAT'));
  // The game files are served beside the page, from a folder of the test's.
  const served = path.join(build, 'web-game-files');
  fs.rmSync(served, { recursive: true, force: true });
  fs.mkdirSync(served);
  const pack = (name, entries) => {
    execFileSync(path.join(build, 'bin', 'write-game-file'), [path.join(served, name), ...entries], { stdio: 'pipe' });
    return path.join(served, name);
  };
  const withCard = GAME_FILES.concat(['GAME.TXT', 'game.iFiction']);
  const demo = pack('demo.veldrask', withCard.map((f) => path.join(demoDir, f)));
  // Its names in lower case, and no GAME.TXT: the game does not name the
  // page itself, so the card's title stays in the tab.
  const lower = pack('lower.veldrask', GAME_FILES.concat(['game.iFiction'])
    .map((f) => f.toLowerCase() + '=' + path.join(demoDir, f)));
  pack('broken.veldrask', withCard.filter((f) => f !== 'GAME.DAT').map((f) => path.join(demoDir, f)));
  const maxBytes = require(path.join(build, 'web', 'contracts.js')).GAME_FILE.MAX_BYTES;
  const other = await otherOrigin(fs.readFileSync(demo), maxBytes + 1);
  const elsewhere = 'http://127.0.0.1:' + other.address().port;
  const cardTitle = 'THE KEEP OF VELDRASK';

  const page = await context.newPage();
  await page.addInitScript(quietVoice);
  const rows = async () => {
    const s = await screenOf(page);
    return s && s.mode === 0x13 ? { s, text: TEXT_ROWS.map((y) => textAt(s, font, y)) } : null;
  };
  const status = () => page.evaluate(() => window.veldrask.status());
  const runs = () => page.evaluate(() => window.veldrask.runs());
  // A new run, at its title menu.
  const titleAfter = (before) => until('the title menu', async () => {
    if ((await runs()) === before) return null;
    const r = await rows();
    return r && r.text[2].includes('START GAME') ? r : null;
  }).catch(() => null);
  try {
    // ?game= of this site: played to a command's reply, the same screen as
    // veldrask-replay's of the demo's folder.
    await page.goto(base + '/web/?game=' + encodeURIComponent('../web-game-files/demo.veldrask'));
    const title = await titleAfter(0);
    check(title && (await status()) === 'Playing ' + cardTitle, '?game= plays the game file at its address, named by its card',
      await status());
    const command = 'look around';
    const expected = replaySnapshot(gameDir, 'Enter "' + command + '" Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type(command);
    await page.keyboard.press('Enter');
    const reply = await until('the reply', async () => {
      const s = await screenOf(page);
      return s && s.pixels.every((p, i) => p === expected.pixels[i]);
    }).catch(() => false);
    check(reply, 'and a command gets the reply veldrask-replay shows');

    // A damaged game file is refused with its line, and the game goes on.
    const waitingBefore = await runs();
    await page.setInputFiles('#pick-files', path.join(served, 'broken.veldrask'));
    const refused = await until('the refusal', async () => {
      const t = await status();
      return t.startsWith('broken.veldrask') ? t : null;
    }).catch(status);
    const stillThere = await page.evaluate(() => window.veldrask.waiting());
    check(refused === 'broken.veldrask: no GAME.DAT; the game goes on.' && (await runs()) === waitingBefore && stillThere,
      'a chosen game file without GAME.DAT is refused with its line, and the game goes on', refused);

    // A chosen game file, beside a loose file that it leaves out; its names
    // inside in lower case.
    const leave = (d) => d.accept();  // the page asks before a game being played is left
    page.on('dialog', leave);
    let before = await runs();
    await page.setInputFiles('#pick-files', [lower, path.join(demoDir, 'CHAR.DAT')]);
    const chosen = await titleAfter(before);
    const notUsed = await page.evaluate(() => document.getElementById('files').textContent);
    check(chosen && notUsed === ' Not used: CHAR.DAT.' && (await page.title()) === cardTitle,
      'a chosen game file plays from its title, its names in any case, the card naming the tab',
      notUsed + ' / ' + (await page.title()));

    // A game file dropped on the page.
    before = await runs();
    const bytes = fs.readFileSync(demo).toString('base64');
    await page.evaluate((data) => {
      const dt = new DataTransfer();
      dt.items.add(new File([Uint8Array.from(atob(data), (ch) => ch.charCodeAt(0))], 'demo.veldrask'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, bytes);
    check(await titleAfter(before), 'a dropped game file plays from its title');

    // Of another site: played when it lets this page read it.
    await page.goto(base + '/web/?game=' + encodeURIComponent(elsewhere + '/open/demo.veldrask'));
    check(await titleAfter(0) && (await status()) === 'Playing ' + cardTitle,
      '?game= plays a game file of another site that allows it', await status());
    page.off('dialog', leave);

    // What ?game= cannot play is said, and nothing starts; what it names is
    // shown as text, never as markup.
    const markup = '<img src=x onerror="window.injected=1">.veldrask';
    const at = (given) => new URL(given, base + '/web/').href;
    const cases = [
      ['../web-game-files/broken.veldrask', 'broken.veldrask: no GAME.DAT'],
      ['../web-game-files/missing.veldrask',
        'missing.veldrask: could not be fetched from ' + at('../web-game-files/missing.veldrask') + ' (HTTP 404 Not Found)'],
      [elsewhere + '/closed/demo.veldrask', 'demo.veldrask: could not be fetched from ' + elsewhere +
        '/closed/demo.veldrask (no answer, or the server does not let other sites read it)'],
      [elsewhere + '/open/huge.veldrask', 'huge.veldrask: ' + (maxBytes + 1) + ' bytes, more than the ' + maxBytes +
        ' a game file may hold'],
      [elsewhere + '/open/endless.veldrask', 'endless.veldrask: more than the ' + maxBytes + ' bytes a game file may hold'],
      ['javascript:window.injected=1', '?game= names no web address of a game file: javascript:window.injected=1'],
      [markup, markup + ': could not be fetched from ' + at(markup) + ' (HTTP 404 Not Found)'],
    ];
    for (const [given, line] of cases) {
      await page.goto(base + '/web/?game=' + encodeURIComponent(given));
      const said = await until('the refusal', async () => {
        const t = await status();
        return t.startsWith('Reading') || t.startsWith('Loading') ? null : t;
      }).catch(status);
      const clean = await page.evaluate(() => window.injected === undefined && !document.querySelector('img:not(.shelf-cover)'));
      check(said === line && (await runs()) === 0 && clean, '?game= refuses ' + given + ' with its line', said);
    }
  } finally {
    await page.close();
    other.closeAllConnections();
    other.close();
    fs.rmSync(served, { recursive: true, force: true });
  }
}

// ---- what the page keeps across a reload ----------------------------------------

// A voice that takes the words and says nothing. Headless Chromium has no
// voice of its own, and the page turns Read aloud off when speaking fails.
function quietVoice() {
  window.speechSynthesis.speak = () => {};
  window.speechSynthesis.cancel = () => {};
}

// Read aloud without a voice, Read aloud and the transcript after a reload,
// and the name of an exported save, each on a page of its own.
async function pageKeeps(context, base) {
  if (!fs.existsSync(path.join(build, 'web', 'game', 'GAME.DAT'))) {
    console.log('skip what the page keeps: this build has no demo game');
    return;
  }
  const open = async (stub) => {
    const page = await context.newPage();
    if (stub) await page.addInitScript(stub);
    page.on('dialog', (d) => d.accept());  // leaving a game being played
    await page.goto(base + '/web/');
    return page;
  };
  const waitKey = (page) => page.waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
  const button = (page) => page.evaluate(() => document.getElementById('read-aloud').textContent);

  const noVoice = [
    ['an utterance that fails', () => {
      window.speechSynthesis.speak = (u) => setTimeout(() =>
        u.dispatchEvent(new SpeechSynthesisErrorEvent('error', { utterance: u, error: 'synthesis-failed' })), 0);
    }],
    ['no speechSynthesis', () => {
      Object.defineProperty(window, 'speechSynthesis', { value: undefined, configurable: true });
    }],
  ];
  for (const [what, stub] of noVoice) {
    const page = await open(stub);
    await waitKey(page);
    if (!(await page.evaluate(() => document.getElementById('read-aloud').getAttribute('aria-pressed') === 'true'))) await page.click('#read-aloud');
    await page.keyboard.press('Enter');  // START GAME, whose opening is read
    const said = await until('word of no voice', () => page.evaluate(() =>
      window.veldrask.status() === 'Read aloud: this browser has no voice')).catch(() => false);
    check(said && (await button(page)) === 'Read aloud: off, no voice',
      what + ': Read aloud says that the browser has no voice', (await page.evaluate(() => window.veldrask.status())) +
      ' / ' + (await button(page)));
    await waitKey(page);
    await page.keyboard.type('look around');
    await page.keyboard.press('Enter');
    const goesOn = await until('the reply', () => page.evaluate(() => window.veldrask.waiting() &&
      window.veldrask.transcript().includes('> look around\n'))).catch(() => false);
    check(goesOn, what + ': and the game goes on');
    await page.close();
  }

  // Read aloud on and off, each kept across a reload.
  const quiet = await open(quietVoice);
  for (const on of [true, false]) {
    await waitKey(quiet);
    if ((await quiet.evaluate(() => document.getElementById('read-aloud').getAttribute('aria-pressed') === 'true')) !== on) await quiet.click('#read-aloud');
    await quiet.reload();
    await waitKey(quiet);
    const kept = await quiet.evaluate(() => document.getElementById('read-aloud').getAttribute('aria-pressed') === 'true');
    const shown = await button(quiet);
    check(kept === on && shown === 'Read aloud: ' + (on ? 'on' : 'off'), 'Read aloud stays ' + (on ? 'on' : 'off') + ' across a reload', shown);
  }
  await quiet.close();

  // The transcript comes back after a reload and goes on from there; the
  // download has all of it.
  const page = await open();
  await waitKey(page);
  await page.keyboard.press('Enter');
  await waitKey(page);
  await page.keyboard.type('look around');
  await page.keyboard.press('Enter');
  await until('the autosave in IndexedDB', () => page.evaluate(() => window.veldrask.waiting() &&
    window.veldrask.transcript().includes('> look around\n') && window.veldrask.savesKept())).catch(() => null);
  const [exported] = await Promise.all([page.waitForEvent('download'), page.click('#export-save')]);
  check(/^the-keep-of-veldrask-autosave-\d{4}-\d\d-\d\d-\d{4}\.sav$/.test(exported.suggestedFilename()),
    'an exported save is named by game, slot and date', exported.suggestedFilename());
  const before = await page.evaluate(() => window.veldrask.transcript());
  await page.reload();
  await waitKey(page);
  const after = await page.evaluate(() => window.veldrask.transcript());
  const pane = await page.evaluate(() => Array.from(document.getElementById('transcript').children, (d) => d.textContent));
  // What was kept (the newest lines, should the session have been long)
  // and the new run's title after it, in the pane as in the text; the pane
  // has no empty line between games.
  const restored = after.slice(0, after.lastIndexOf('\n=== Veldrask'));
  const full = (lines) => lines.filter((l) => l !== '');
  check(restored.includes('> look around\n') && before.endsWith(restored) &&
    JSON.stringify(full(pane)) === JSON.stringify(full(after.split('\n'))),
  'the transcript is in the pane again after a reload, and goes on', '\n' + after + 'expected first\n' + before);
  await page.keyboard.press('Enter');
  await waitKey(page);
  const more = await page.evaluate(() => window.veldrask.transcript());
  const [saving] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const saved = fs.readFileSync(await saving.path(), 'utf8');
  check(saved === more && more.startsWith(after) && more.length > after.length,
    'Download transcript saves the lines from before the reload, and the new ones');
  await page.close();
}

// ---- the shelf of games -----------------------------------------------------------

// A PNG of width x height in one colour, for a game file's cover.
function plainPng(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b) => {
    let c = 0xFFFFFFFF;
    for (const x of b) c = crcTable[(c ^ x) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  const rows = Buffer.alloc(height * (1 + 3 * width));
  for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) rows.set([200, 120, 40], y * (1 + 3 * width) + 1 + 3 * x);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Two game files given to the page stay on its shelf across a reload, with
// the demo; one is played from there and shows "Continue" after its
// autosave; games are taken off, with or without their saves; a damaged
// stored entry is shown as damaged while the rest of the shelf works; and
// a browser that refuses to keep the shelf still plays the game.
async function shelfPage(context, base) {
  const demoDir = path.join(build, 'games', 'demo');
  if (!fs.existsSync(path.join(demoDir, 'game.iFiction'))) {
    console.log('skip the shelf: this tree has no demo game');
    return;
  }
  const served = path.join(build, 'web-shelf-files');
  fs.rmSync(served, { recursive: true, force: true });
  fs.mkdirSync(served);
  const write = (name, data) => {
    fs.writeFileSync(path.join(served, name), data);
    return path.join(served, name);
  };
  const pack = (name, entries) => {
    execFileSync(path.join(build, 'bin', 'write-game-file'), [path.join(served, name), ...entries], { stdio: 'pipe' });
    return path.join(served, name);
  };
  const demoFiles = GAME_FILES.concat(['GAME.TXT', 'game.iFiction']).map((f) => path.join(demoDir, f));
  const demo = pack('keep.veldrask', demoFiles.concat(['cover.png=' + write('cover.png', plainPng(32, 20))]));
  // Another game: its GAME.DAT is not the demo's, nor its card; no cover,
  // and an author that is markup, to be shown as text.
  const card = fs.readFileSync(path.join(demoDir, 'game.iFiction'), 'utf8')
    .replace(/<ifid>[^<]*</, '<ifid>0F6C2A7E-1B1D-4D25-9D2B-2C0B1A9E7F31<')
    .replace(/<title>[^<]*</, '<title>THE SECOND KEEP<')
    .replace(/<author>[^<]*</, '<author>&lt;b&gt;Someone&lt;/b&gt; &amp; co<');
  const gameDat = Buffer.concat([fs.readFileSync(path.join(demoDir, 'GAME.DAT')), Buffer.from([0])]);
  const second = pack('second.veldrask', GAME_FILES.filter((f) => f !== 'GAME.DAT').map((f) => path.join(demoDir, f))
    .concat(['GAME.DAT=' + write('GAME.DAT', gameDat), 'game.iFiction=' + write('second.iFiction', card)]));
  const lost = fs.readFileSync(pack('lost.veldrask', demoFiles.filter((f) => !f.endsWith('GAME.DAT'))));
  const secondAuthor = 'by <b>Someone</b> & co';
  // A later release of the second game: the same IFID, another GAME.DAT.
  const release = pack('second-2.veldrask', GAME_FILES.filter((f) => f !== 'GAME.DAT').map((f) => path.join(demoDir, f))
    .concat(['GAME.DAT=' + write('GAME-2.DAT', Buffer.concat([gameDat, Buffer.from([0])])),
      'game.iFiction=' + write('second-2.iFiction', card.replace('THE SECOND KEEP', 'THE SECOND KEEP, AGAIN'))]));

  const page = await context.newPage();
  await page.addInitScript(quietVoice);
  page.on('dialog', (d) => d.accept());  // leaving a game being played
  const runs = () => page.evaluate(() => window.veldrask.runs());
  const atTitle = (before) => until('a new run waiting for a key', () => page.evaluate((n) =>
    window.veldrask.runs() > n && window.veldrask.waiting(), before)).catch(() => false);
  const ready = () => page.waitForFunction(() => document.getElementById('shelf-games').getAttribute('aria-busy') === 'false',
    null, { polling: 50, timeout: LIMIT });
  // Each tile as it shows, once its cover has been decoded (or failed to be).
  const tiles = () => page.evaluate(async () => {
    await Promise.all(Array.from(document.querySelectorAll('#shelf-games img'), (i) => i.decode().catch(() => {})));
    return Array.from(document.querySelectorAll('#shelf-games > li'), (li) => {
      const img = li.querySelector('img.shelf-cover');
      const text = (sel) => (li.querySelector(sel) ? li.querySelector(sel).textContent : '');
      return {
        title: text('.shelf-title'), author: text('.shelf-author'), continues: !!li.querySelector('.shelf-continue'),
        cover: img ? (img.naturalWidth > 0 ? 'cover' : 'broken') : li.querySelector('.shelf-plain') ? 'plain' : '',
        damaged: text('.shelf-why'), takeOff: !!li.querySelector('button.shelf-take-off'),
      };
    });
  });
  const shown = (list) => list.map((t) => t.title + (t.continues ? ' (continue)' : '') + (t.damaged ? ' [' + t.damaged + ']' : '')).join(', ');
  const tile = (title, button) => page.locator('#shelf-games > li')
    .filter({ has: page.locator('.shelf-title', { hasText: new RegExp('^' + title + '$') }) }).locator('button.' + button);
  // Some tiles, once the shelf has settled.
  const shelfWith = (n) => until(n + ' games on the shelf', async () => {
    const list = await tiles();
    return list.length === n && (await page.evaluate(() =>
      document.getElementById('shelf-games').getAttribute('aria-busy') === 'false')) ? list : null;
  }).catch(tiles);

  try {
    // A shelf and saves of this test's own, whatever the parts before kept.
    await page.goto(base + '/web/contracts.js');
    await page.evaluate(() => Promise.all(['veldrask-shelf', '/saves'].map((name) => new Promise((ok) => {
      const r = indexedDB.deleteDatabase(name);
      r.onsuccess = r.onerror = r.onblocked = ok;
    }))));
    await page.goto(base + '/web/');
    await ready();
    const alone = await tiles();
    const demoCover = fs.existsSync(path.join(demoDir, 'cover.png')) ? 'cover' : 'plain';
    check(alone.length === 1 && alone[0].title === 'The demo game' && !alone[0].takeOff && alone[0].cover === demoCover,
      'a new shelf holds the demo alone, with its cover, and it cannot be taken off', JSON.stringify(alone));

    for (const file of [demo, second]) {
      const before = await runs();
      await page.setInputFiles('#pick-files', file);
      await atTitle(before);
    }
    await shelfWith(3);
    await page.reload();
    await ready();
    let list = await shelfWith(3);
    const byTitle = (t) => list.find((g) => g.title === t) || {};
    const keep = byTitle('THE KEEP OF VELDRASK'), other = byTitle('THE SECOND KEEP');
    check(keep.author === 'by The Veldrask developers' && keep.cover === 'cover' && keep.takeOff &&
      other.author === secondAuthor && other.cover === 'plain' && !list.some((g) => g.continues),
    'two game files given are on the shelf after a reload: cover or plain tile, title, author; no Continue yet',
    JSON.stringify(list));
    check(await page.evaluate(() => !document.querySelector('#shelf b')), 'and a card\'s text is shown as text, never as markup');

    // Played from the shelf by the keyboard alone; its autosave, after a
    // command, shows as Continue after a reload.
    let before = await runs();
    await tile('THE KEEP OF VELDRASK', 'shelf-play').focus();
    await page.keyboard.press('Enter');
    const played = await atTitle(before);
    check(played && (await page.evaluate(() => window.veldrask.status())) === 'Playing THE KEEP OF VELDRASK',
      'Enter on a game of the shelf plays it', await page.evaluate(() => window.veldrask.status()));
    await page.keyboard.press('Enter');
    await until('the game', () => page.evaluate(() => window.veldrask.waiting()));
    await page.keyboard.type('look around');
    await page.keyboard.press('Enter');
    await until('the autosave in IndexedDB', () => page.evaluate(() => window.veldrask.waiting() &&
      window.veldrask.transcript().includes('> look around\n') && window.veldrask.savesKept())).catch(() => null);
    const atOnce = await until('Continue', async () => {
      const t = (await tiles()).find((g) => g.title === 'THE KEEP OF VELDRASK');
      return t && t.continues;
    }).catch(() => false);
    check(atOnce, 'the game played shows Continue once its autosave is kept');
    await page.reload();
    await ready();
    list = await shelfWith(3);
    check(byTitle('THE KEEP OF VELDRASK').continues && !byTitle('THE SECOND KEEP').continues,
      'after a reload the game played shows Continue, and the other game does not', shown(list));

    // The auditor on the shelf as a player meets it: games with covers, plain
    // tiles and Continue, and the question before one is taken off.
    let serious = await audit(page, build, 'the page\'s shelf');
    check(serious.length === 0, 'audit: no serious or critical violation on the page\'s shelf',
      serious.map((v) => v.id).join(', '));
    await tile('THE SECOND KEEP', 'shelf-take-off').click();
    serious = await audit(page, build, 'the page\'s shelf, asking before a game is taken off');
    check(serious.length === 0, 'audit: no serious or critical violation while the shelf asks',
      serious.map((v) => v.id).join(', '));
    await page.click('#shelf-take-off button[value="keep"]');
    await ready();

    // Taken off after asking: "Keep it" leaves it, "Take it off" takes it
    // off and keeps its saves unless asked.
    const takeOff = async (title, answer, dropSaves) => {
      await tile(title, 'shelf-take-off').click();
      if (dropSaves) await page.check('#shelf-drop-saves');
      await page.click('#shelf-take-off button[value="' + answer + '"]');
      if (answer === 'off') {
        await until('word of the game taken off', () => page.evaluate((t) =>
          document.getElementById('shelf-status').textContent.startsWith(t + ' is off the shelf'), title));
      }
      await ready();
    };
    await takeOff('THE SECOND KEEP', 'keep', false);
    list = await shelfWith(3);
    check(list.length === 3, '"Keep it" leaves the game on the shelf', shown(list));
    // Its saves deleted while another game is played, whose own saves are
    // then copied to IndexedDB: they must not bring them back.
    before = await runs();
    await tile('THE SECOND KEEP', 'shelf-play').click();
    await atTitle(before);
    await takeOff('THE KEEP OF VELDRASK', 'off', true);
    await page.focus('#stage');
    await page.keyboard.press('Enter');
    await until('the game', () => page.evaluate(() => window.veldrask.waiting()));
    await page.keyboard.type('look around');
    await page.keyboard.press('Enter');
    await until('the autosave in IndexedDB', () => page.evaluate(() => window.veldrask.waiting() &&
      window.veldrask.transcript().includes('> look around\n') && window.veldrask.savesKept())).catch(() => null);
    await page.reload();
    await ready();
    list = await shelfWith(2);
    check(!list.some((g) => g.title === 'THE KEEP OF VELDRASK') && byTitle('THE SECOND KEEP').continues,
      'a game taken off is gone after a reload', shown(list));
    await takeOff('THE SECOND KEEP', 'off', false);
    list = await shelfWith(1);
    const said = await page.evaluate(() => document.getElementById('shelf-status').textContent);
    check(list.length === 1 && said === 'THE SECOND KEEP is off the shelf.',
      'a game taken off the shelf is gone from it, and the page says so', shown(list) + ' / ' + said);

    // A stored entry that is no game file any more, and one that holds no
    // bytes, among good ones.
    for (const file of [demo, second]) {
      before = await runs();
      await page.setInputFiles('#pick-files', file);
      await atTitle(before);
    }
    list = await shelfWith(3);
    check(!byTitle('THE KEEP OF VELDRASK').continues && byTitle('THE SECOND KEEP').continues,
      'given again, a game taken off with its saves has none, one taken off without them has them', shown(list));
    await page.evaluate((bytes) => new Promise((ok, fail) => {
      const r = indexedDB.open('veldrask-shelf');
      r.onsuccess = () => {
        const t = r.result.transaction('games', 'readwrite');
        t.objectStore('games').put({ id: 'lost', name: 'lost.veldrask', bytes: Uint8Array.from(bytes), title: 'LOST KEEP', author: '', added: 1 });
        t.objectStore('games').put({ id: 'junk', name: 'junk.veldrask', bytes: 'no bytes', added: 2 });
        t.oncomplete = () => { r.result.close(); ok(); };
        t.onerror = () => fail(t.error);
      };
    }), Array.from(lost));
    await page.reload();
    await ready();
    list = await shelfWith(5);
    check(byTitle('LOST KEEP').damaged === 'Damaged: lost.veldrask: no GAME.DAT' && byTitle('LOST KEEP').takeOff &&
      byTitle('junk.veldrask').damaged === 'Damaged: junk.veldrask: the shelf holds no game file under this name',
    'damaged stored entries are shown as damaged, each with its line', shown(list));
    before = await runs();
    await tile('THE SECOND KEEP', 'shelf-play').click();
    check(await atTitle(before), 'and the rest of the shelf plays');
    await takeOff('LOST KEEP', 'off', false);
    list = await shelfWith(4);
    check(!list.some((g) => g.title === 'LOST KEEP'), 'a damaged game can be taken off', shown(list));

    // Saves are filed by the game's IFID: another release of a game takes
    // its place on the shelf, with its saves.
    before = await runs();
    await page.setInputFiles('#pick-files', release);
    await atTitle(before);
    list = await until('the new release', async () => {
      const l = await shelfWith(4);
      return l.some((g) => g.title === 'THE SECOND KEEP, AGAIN') ? l : null;
    }).catch(tiles);
    check(list.length === 4 && !list.some((g) => g.title === 'THE SECOND KEEP') && byTitle('THE SECOND KEEP, AGAIN').continues,
      'another release of a game takes its place on the shelf, with Continue', shown(list));
  } finally {
    await page.close();
  }

  // A browser that refuses IndexedDB: the game plays, and the page says
  // that it could not be kept.
  const refused = await context.newPage();
  await refused.addInitScript(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('refused for the test', 'SecurityError'); };
  });
  refused.on('dialog', (d) => d.accept());
  try {
    await refused.goto(base + '/web/');
    await refused.waitForFunction(() => window.veldrask.waiting(), null, { polling: 50, timeout: LIMIT });
    const before = await refused.evaluate(() => window.veldrask.runs());
    await refused.setInputFiles('#pick-files', demo);
    const said = await until('word of the shelf', () => refused.evaluate(() => {
      const t = document.getElementById('shelf-status').textContent;
      return t.startsWith('keep.veldrask') ? t : null;
    })).catch(() => refused.evaluate(() => document.getElementById('shelf-status').textContent));
    const plays = await until('the game', () => refused.evaluate((n) => window.veldrask.runs() > n && window.veldrask.waiting(), before))
      .catch(() => false);
    check(plays && said === 'keep.veldrask could not be kept on the shelf (refused for the test); it plays all the same.',
      'without IndexedDB a game file still plays, and the page says it was not kept', said);
  } finally {
    await refused.close();
    fs.rmSync(served, { recursive: true, force: true });
  }
}

// ---- main ----------------------------------------------------------------------

(async () => {
  const desktop = { check: checkPage, game: gamePage, gamefile: gameFilePage, keeps: pageKeeps, shelf: shelfPage };
  const phoneParts = {
    phone: (context, base) => phone.phonePage(context, base, { check, build, replay, readIndexedPng }),
    offline: (context, base) => phone.offlinePage(context, base, { check, build }),
    audit: (context, base) => phone.auditPage(context, base, { check, build }),
  };
  for (const part of parts) if (!desktop[part] && !phoneParts[part]) check(false, 'no such part: ' + part);
  // Each screen in a browser of its own: a phone's is the whole context's.
  for (const [table, options] of [[desktop, {}], [phoneParts, phone.PHONE]]) {
    const wanted = parts.filter((p) => table[p]);
    if (!wanted.length) continue;
    try {
      await withChromium(chromium, CHROMIUM, build, async (context, base) => {
        for (const part of wanted) {
          try {
            await table[part](context, base);
          } catch (e) {
            check(false, part, e.stack || e);
          }
        }
      }, options);
    } catch (e) {
      check(false, 'the browser starts', e.stack || e);
    }
  }
  finish();
})();
