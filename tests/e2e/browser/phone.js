// The player page as a phone meets it: Chromium emulating a 390x844 touch
// screen. Text goes in only as a soft keyboard sends it (fill and
// insertText, which make input events and no key events); the keys a phone
// lacks are the page's buttons, pressed by taps.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { LIMIT, until, audit } = require('./helpers.js');

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const waitKey = (page) => page.waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
const shownKeys = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#keys button'), (b) => b.dataset.key));
const tapKey = async (page, name) => {
  await waitKey(page);
  await page.tap('#keys button[data-key="' + name + '"]');
};
const typeText = async (page, text) => {
  await waitKey(page);
  await page.keyboard.insertText(text);
};
const transcript = (page) => page.evaluate(() => window.veldrask.transcript());
const tones = (page) => page.evaluate(() => window.veldrask.tones().started);

// Plays a key script through the typing line and the buttons: text as
// typed, Enter as its button, a digit while a conversation waits as its
// answer button. Stops at `snap final`, returning that screen.
async function playByTouch(page, script) {
  const tokens = script.split('\n').map((l) => l.replace(/#.*/, '')).join(' ').match(/"(?:[^"\\]|\\.)*"|\S+/g) || [];
  for (let i = 0; i < tokens.length; ++i) {
    const t = tokens[i];
    if (t === 'snap') {
      await waitKey(page);
      return page.evaluate(() => window.veldrask.screen());
    }
    if (t === 'Enter') {
      await tapKey(page, 'enter');
    } else if (/^"[1-9]"$/.test(t) && (await shownKeys(page)).includes('answer' + t[1])) {
      await tapKey(page, 'answer' + t[1]);
    } else if (t.startsWith('"')) {
      await typeText(page, t.slice(1, -1).replace(/\\(.)/g, '$1'));
    } else {
      throw new Error('key script token with no button: ' + t);
    }
  }
  return null;
}

// The share of the picture's device pixels, on rows across the screenshot,
// whose colour is no blend of the game pixels within one device pixel of
// it: scaling that blurs wider than that, or puts whole pixels out of
// place, shows up here.
function blurred(shot, box, scale, screen) {
  const widen = (c) => (c << 2) | (c >> 4);
  const rgb = (index) => [0, 1, 2].map((k) => widen(screen.dac[index * 3 + k]));
  const near = (a, b) => a.every((v, k) => Math.abs(v - b[k]) <= 8);
  let bad = 0, all = 0;
  const w = Math.round(box.width * scale), h = Math.round(box.height * scale);
  const gameAt = (x, y) => {
    const gx = Math.min(319, Math.max(0, Math.floor(x * 320 / w)));
    const gy = Math.min(199, Math.max(0, Math.floor(y * 200 / h)));
    return screen.pixels[gy * 320 + gx];
  };
  for (let y = 2; y < h - 2; y += 7) {
    for (let x = 2; x < w - 2; ++x) {
      const at = ((Math.round(box.y * scale) + y) * shot.width + Math.round(box.x * scale) + x) * 4;
      const seen = [shot.data[at], shot.data[at + 1], shot.data[at + 2]];
      all++;
      const around = [];
      for (const dy of [-1, 0, 1]) for (const dx of [-1, 0, 1]) around.push(rgb(gameAt(x + dx, y + dy)));
      const between = (a, b) => seen.every((v, k) => v >= Math.min(a[k], b[k]) - 8 && v <= Math.max(a[k], b[k]) + 8);
      const ok = around.some((a) => near(seen, a) || around.some((b) => between(a, b)));
      if (!ok) bad++;
    }
  }
  return bad / all;
}

// tools: check, replay(gameDir, script), readIndexedPng(file), build.
async function phonePage(context, base, tools) {
  const { check, build } = tools;
  const gameDir = path.join(build, 'web', 'game');
  const page = await context.newPage();
  page.on('dialog', (d) => d.accept());
  let bytes = 0;
  page.on('response', async (r) => {
    try {
      bytes += (await r.body()).length;
    } catch (e) {
      // a response without a body (a redirect)
    }
  });
  const opened = Date.now();
  await page.goto(base + '/web/');
  await waitKey(page);
  const toTitle = Date.now() - opened;
  console.log('phone: the title after ' + toTitle + ' ms, the page ' + (bytes / 1024).toFixed(0) + ' KiB');

  const layout = await page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const keys = Array.from(document.querySelectorAll('#keys button'), (b) => b.getBoundingClientRect());
    return {
      box: { x: box.x, y: box.y, width: box.width, height: box.height },
      keysShown: !!document.querySelector('#touch') && getComputedStyle(document.getElementById('touch')).display !== 'none',
      smallest: Math.min(...keys.map((k) => Math.min(k.width, k.height))),
      scrolls: document.scrollingElement.scrollHeight > window.innerHeight || document.scrollingElement.scrollWidth > window.innerWidth,
      touchAction: getComputedStyle(document.body).touchAction,
    };
  });
  check(layout.keysShown, 'phone: the typing line and the key buttons show on a touch screen');
  check(Math.abs(layout.box.width - 390) < 1 && Math.abs(layout.box.width / layout.box.height - 4 / 3) < 0.01,
    'phone: in portrait the picture fills the width at 4:3', JSON.stringify(layout.box));
  check(layout.smallest >= 44, 'phone: every key button is at least 44 CSS pixels', layout.smallest);
  check(!layout.scrolls && layout.touchAction === 'manipulation', 'phone: the page neither scrolls nor zooms on a double tap',
    JSON.stringify(layout));
  check(JSON.stringify(await shownKeys(page)) === '["up","down","enter"]', 'phone: the title gets Up, Down and Enter',
    JSON.stringify(await shownKeys(page)));

  // A tap on the game brings up the keyboard; Enter's button starts it.
  await page.tap('#screen');
  check(await page.evaluate(() => document.activeElement.id === 'type-line'), 'phone: a tap on the game focuses the typing line');
  await tapKey(page, 'enter');
  await waitKey(page);
  const line = await shownKeys(page);
  check(JSON.stringify(line) === '["help","items","menu","save","load","undo","up","down","enter"]',
    'phone: the command line gets Help, Items, Menu, Save, Load, Undo, Up, Down and Enter', JSON.stringify(line));
  check(await page.evaluate(() => document.activeElement.id === 'type-line'), 'phone: the keyboard stays up after a button');

  // Typed with fill, a word corrected, and entered.
  await waitKey(page);
  await page.fill('#type-line', 'look arund');
  await page.fill('#type-line', 'look around');
  await tapKey(page, 'enter');
  await until('the reply', () => page.evaluate(() => window.veldrask.waiting() &&
    window.veldrask.transcript().includes('> look around\n'))).catch(() => null);
  check((await transcript(page)).includes('> look around\nA cold cell'), 'phone: a line typed and changed with fill is the command',
    (await transcript(page)).slice(-200));
  check(await page.inputValue('#type-line') === '', 'phone: Enter empties the typing line');

  // The options menu by its button: only Up, Down and Enter while it is open.
  await tapKey(page, 'menu');
  await waitKey(page);
  const inMenu = await shownKeys(page);
  await tapKey(page, 'down');
  await tapKey(page, 'up');
  await tapKey(page, 'enter');  // RETURN TO GAME
  await waitKey(page);
  check(JSON.stringify(inMenu) === '["up","down","enter"]' && (await transcript(page)).endsWith('| * RETURN TO GAME\n') &&
    (await shownKeys(page)).includes('help'), 'phone: Menu opens the options, whose buttons choose RETURN TO GAME',
  JSON.stringify(inMenu) + ' ' + JSON.stringify((await transcript(page)).slice(-60)));

  // A save by its button: the list's marker is on slot 1, Enter saves there.
  await tapKey(page, 'save');
  await waitKey(page);
  const saving = await shownKeys(page);
  await tapKey(page, 'enter');
  const saved = await until('the save', () => page.evaluate(() => window.veldrask.waiting() &&
    window.veldrask.savesKept() && window.veldrask.transcript().includes('| Saved in slot 1'))).catch(() => false);
  check(JSON.stringify(saving) === '["up","down","enter"]' && saved, 'phone: Save opens the list, Enter saves in slot 1',
    JSON.stringify(saving));

  // Undo by its button takes back the line typed with insertText.
  await typeText(page, 'pull stone');
  await tapKey(page, 'enter');
  await typeText(page, 'take key');
  await tapKey(page, 'enter');
  await tapKey(page, 'undo');
  const undone = await until('the undo', () => page.evaluate(() => window.veldrask.waiting() &&
    window.veldrask.transcript().includes('[Taken back: TAKE KEY]'))).catch(() => false);
  check(undone, 'phone: Undo takes back the last command', (await transcript(page)).slice(-120));

  // A paste longer than the line, with letters the game has and has not:
  // the line takes what fits of what it can type and the game beeps for
  // the rest; then the game goes on.
  const beeps = await tones(page);
  await typeText(page, 'caf\u00e9 \u2018x\u2019 \u2603 ' + 'y'.repeat(60));
  await tapKey(page, 'enter');
  await until('the pasted line', () => page.evaluate(() => window.veldrask.waiting() &&
    /> cafe 'x' {2}y+\n/.test(window.veldrask.transcript()))).catch(() => null);
  const pasted = /> (cafe 'x' {2}y+)\n/.exec(await transcript(page));
  check(pasted && pasted[1].length === 39 && (await tones(page)) > beeps,
    'phone: a long paste types what the line holds of its letters, and beeps for the rest',
    (pasted && pasted[1]) + ' / ' + ((await tones(page)) - beeps) + ' tones');
  await typeText(page, 'look');
  await tapKey(page, 'enter');
  const goesOn = await until('the reply after the paste', () => page.evaluate(() => window.veldrask.waiting() &&
    /> look\n.+/.test(window.veldrask.transcript()))).catch(() => false);
  check(goesOn, 'phone: and the game goes on');

  // The walkthrough to the victory, from a restart, its conversations
  // answered by the digit buttons.
  const walkthrough = fs.readFileSync(path.join(__dirname, '..', '..', '..', 'games', 'demo', 'walkthrough.keys'), 'utf8');
  const replayed = tools.replay(gameDir, walkthrough);
  const finalScreen = tools.readIndexedPng(path.join(replayed, 'final.png'));
  fs.rmSync(replayed, { recursive: true, force: true });
  await page.tap('#restart');
  await until('the title again', () => page.evaluate(() => window.veldrask.waiting() &&
    JSON.stringify(Array.from(document.querySelectorAll('#keys button'), (b) => b.dataset.key)) === '["up","down","enter"]'))
    .catch(() => null);
  const final = await playByTouch(page, walkthrough);
  check(final && final.pixels.every((p, i) => p === finalScreen.pixels[i]),
    'phone: the walkthrough, typed and tapped, wins the demo with veldrask-replay\'s final screen');

  // Landscape: the picture fills the height, sharp, with nothing to scroll.
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => Math.abs(document.getElementById('screen').getBoundingClientRect().height - 390) < 1,
    null, { timeout: LIMIT }).catch(() => null);
  const wide = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { x: b.x, y: b.y, width: b.width, height: b.height,
      scrolls: document.scrollingElement.scrollHeight > window.innerHeight || document.scrollingElement.scrollWidth > window.innerWidth };
  });
  check(Math.abs(wide.height - 390) < 1 && Math.abs(wide.width / wide.height - 4 / 3) < 0.01 && !wide.scrolls,
    'phone: in landscape the picture fills the height at 4:3', JSON.stringify(wide));
  const shotBytes = await page.screenshot({ scale: 'device' });
  const shot = await page.evaluate(async (b64) => {
    const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = c.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    return { width: bitmap.width, height: bitmap.height, data: Array.from(ctx.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, shotBytes.toString('base64'));
  const screen = await page.evaluate(() => window.veldrask.screen());
  const share = blurred(shot, wide, shot.width / 844, screen);
  check(share < 0.002, 'phone: the landscape screenshot shows the picture with sharp edges', (share * 100).toFixed(2) + '% blurred');
  await page.setViewportSize(PHONE.viewport);
  await page.close();
  return { toTitle, bytes };
}

// The page, its program and its game with the network off once it has been
// visited; a new version of the page on the visit after the one that finds it.
async function offlinePage(context, base, tools) {
  const { check, build } = tools;
  const page = await context.newPage();
  page.on('dialog', (d) => d.accept());
  const controlled = () => page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: LIMIT });
  const title = () => until('the title', () => page.evaluate(() => window.veldrask.waiting() &&
    document.querySelector('#keys button[data-key="enter"]') !== null)).catch(() => false);
  await page.goto(base + '/web/');
  await controlled();
  await context.setOffline(true);
  try {
    await page.reload();
    const titled = await title();
    await page.tap('#screen');
    await tapKey(page, 'enter');
    await typeText(page, 'look around');
    await tapKey(page, 'enter');
    const replied = await until('the reply offline', () => page.evaluate(() => window.veldrask.waiting() &&
      window.veldrask.transcript().includes('> look around\nA cold cell'))).catch(() => false);
    check(titled && replied, 'offline: after one visit the page, its program and its game play without the network',
      titled + ' / ' + (await page.evaluate(() => window.veldrask.status() + ' / ' + window.veldrask.transcript().slice(-300))));
  } finally {
    await context.setOffline(false);
  }

  // A copy of the page, visited, then changed as a new version would be.
  const next = path.join(build, 'web-phone-next');
  fs.rmSync(next, { recursive: true, force: true });
  fs.cpSync(path.join(build, 'web'), next, { recursive: true });
  try {
    await page.goto(base + '/web-phone-next/');
    await controlled();
    await title();
    fs.appendFileSync(path.join(next, 'page.js'), '\nwindow.veldraskNextVersion = true;\n');
    const worker = path.join(next, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    await page.reload();
    const stillOld = await page.evaluate(() => window.veldraskNextVersion === undefined);
    // The worker of the first page keeps its cache, which is not this one's.
    await until('the new version in its cache', () => page.evaluate(async () => {
      const names = await caches.keys();
      const mine = 'veldrask ' + new URL('./', window.location.href).href + ' ';
      return names.includes(mine + 'next') && names.filter((n) => n.startsWith(mine)).length === 1 && names.length === 2;
    })).catch(() => null);
    await page.reload();
    const renewed = await page.evaluate(() => window.veldraskNextVersion === true);
    await title();
    check(stillOld && renewed, 'offline: a new version of the page replaces the old on the next visit', stillOld + ' / ' + renewed);
  } finally {
    fs.rmSync(next, { recursive: true, force: true });
  }

  // Installable: the manifest names the page, its start and its icons.
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const m = await (await fetch(link.href)).json();
    const icons = await Promise.all(m.icons.map(async (i) => {
      const bitmap = await createImageBitmap(await (await fetch(new URL(i.src, link.href))).blob());
      return i.sizes === bitmap.width + 'x' + bitmap.height;
    }));
    return { name: m.name, start: m.start_url, display: m.display, icons };
  });
  check(manifest.name === 'Veldrask' && manifest.start === './' && manifest.display === 'standalone' &&
    manifest.icons.length >= 2 && manifest.icons.every(Boolean), 'offline: the manifest makes the page installable',
  JSON.stringify(manifest));
  await page.close();
}

// axe-core on the page in the states a player meets (the title, the game,
// the options menu, a conversation), and every control reached by Tab from
// the game, with its focus to be seen.
async function auditPage(context, base, tools) {
  const { check, build } = tools;
  const page = await context.newPage();
  await page.goto(base + '/web/');
  await waitKey(page);
  const states = [
    ['the title', async () => {}],
    ['playing', async () => {
      await tapKey(page, 'enter');
      await page.tap('#screen');
      await typeText(page, 'look around');
      await tapKey(page, 'enter');
    }],
    ['the options menu', async () => tapKey(page, 'menu')],
    ['a conversation', async () => {
      await tapKey(page, 'enter');  // RETURN TO GAME
      for (const line of ['pull stone', 'take key', 'open hand', 'unlock door with key', 'u', 'e', 'pull rope', 'talk to spirit']) {
        await typeText(page, line);
        await tapKey(page, 'enter');
      }
      await until('the answers', async () => (await shownKeys(page)).includes('answer1')).catch(() => null);
    }],
  ];
  for (const [state, reach] of states) {
    await reach();
    await waitKey(page);
    const serious = await audit(page, build, 'the player page, ' + state);
    check(serious.length === 0, 'audit: no serious or critical violation on the player page, ' + state,
      serious.map((v) => v.id).join(', '));
  }

  // Tab from the game through every control and back to it.
  await page.focus('#stage');
  const reached = [];
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => {
      const el = document.activeElement;
      if (el === document.body) return { id: 'body' };  // past the last control, before the first
      const style = getComputedStyle(el);
      return { id: el.id || el.dataset.key || el.textContent.trim(), seen: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0 };
    });
    if (at.id === 'stage') break;
    if (at.id !== 'body') reached.push(at);
  }
  const controls = await page.evaluate(() => Array.from(document.querySelectorAll('button, input, [tabindex="0"]'))
    .filter((el) => el.offsetParent !== null && !el.disabled && el.id !== 'stage').length);
  check(reached.length >= controls && reached.every((r) => r.seen),
    'audit: Tab reaches every control and back to the game, each with its focus shown',
    controls + ' controls, reached ' + JSON.stringify(reached));
  await page.close();
}

module.exports = { PHONE, phonePage, offlinePage, auditPage, waitKey, shownKeys, tapKey, typeText };
