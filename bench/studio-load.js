// The studio's load in Debian's Chromium: from navigation to a page that can
// be edited (the editor holds the project) and played (the game pane's title
// menu waits for a key), for a first visit (a fresh profile: the demo comes
// from the server) and a return (a reload: the project comes from IndexedDB,
// the files from the HTTP cache); where the time of a first visit goes; and
// what a first visit downloads, each file's size after gzip -9.
//
//   node bench/studio-load.js BUILD [RUNS] >>RESULTS
//
// And the studio's answer to an edit while the demo is being played: from the
// last key typed into the editor to the game pane holding the new build, the
// player's place kept (the build's wait after typing, the build, the reload);
// and from the last key of a mistake, or of its fix, to the marks.
//
// Prints "key value" lines for bench/run's results and a summary on stderr.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const build = path.resolve(process.argv[2] || 'build');
const runs = Number(process.argv[3] || 7);
const { chromium } = require(path.join(build, 'web-node', 'playwright', 'node_modules', 'playwright-core'));
const { serve, chromiumOptions } = require('../tests/e2e/browser/helpers.js');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Milliseconds from the studio's navigation to its playable page, and the
// studio's own marks on the way (performance.mark in studio.js and page.js),
// all on the studio's clock.
async function load(page, go) {
  await go();
  const frame = await (async () => {
    for (;;) {
      const f = page.frame({ url: /\/play\// });
      if (f) return f;
      await new Promise((r) => setTimeout(r, 5));
    }
  })();
  await frame.waitForFunction(() => window.veldrask && window.veldrask.runs() > 0 && window.veldrask.waiting(),
    null, { polling: 5, timeout: 60000 });
  const playable = await frame.evaluate(() => performance.timeOrigin + performance.now());
  await page.waitForFunction(() => window.studio && window.studio.source().length > 0, null, { polling: 5 });
  const top = await page.evaluate(() => ({
    origin: performance.timeOrigin,
    marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
    resources: performance.getEntriesByType('resource').map((r) => [r.name, r.startTime, r.responseEnd]),
  }));
  const inner = await frame.evaluate(() => ({
    origin: performance.timeOrigin,
    marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]),
    resources: performance.getEntriesByType('resource').map((r) => [r.name, r.startTime, r.responseEnd]),
  }));
  const shift = inner.origin - top.origin;  // the pane's clock on the studio's
  const marks = Object.fromEntries(top.marks.concat(inner.marks.map(([n, t]) => [n, t + shift])));
  const resources = top.resources.concat(inner.resources.map(([n, s, e]) => [n, s + shift, e + shift]));
  return { ms: playable - top.origin, marks, resources };
}

// Types one word over another in the demo's source, over and over, while
// the game stands in its first room; ms from each last key to the reload.
async function rebuilds(page, count) {
  const frame = page.frame({ url: /\/play\// });
  await page.click('#game');
  await page.keyboard.press('Enter');  // START GAME
  await frame.waitForFunction(() => window.veldrask.screen().mode === 0x13 && window.veldrask.waiting(), null,
    { polling: 5, timeout: 60000 });
  await page.waitForTimeout(2000);  // the room's fade-in
  const times = [];
  for (let i = 0; i < count; i++) {
    const [from, to] = i % 2 ? ['dry straw', 'damp straw'] : ['damp straw', 'dry straw'];
    if (!(await page.evaluate((t) => window.studio.select(t), from))) throw new Error('the demo has no "' + from + '"');
    const builds = await page.evaluate(() => window.studio.builds());
    await page.keyboard.type(to);
    const typed = Date.now();
    await page.waitForFunction((b) => window.studio.builds() > b && window.studio.lastReload() !== null &&
      !window.studio.pending(), builds, { polling: 2, timeout: 30000 });
    times.push(Date.now() - typed);
    const outcome = await page.evaluate(() => window.studio.lastReload());
    if (outcome !== 'kept') throw new Error('an edit of a text did not keep the place: ' + outcome);
  }
  return times;
}

// A mistake typed and taken back, over and over: ms from each last key to the
// editor's marks shown, or cleared.
async function marks(page, count) {
  const times = [];
  for (let i = 0; i < count; i++) {
    const good = 'palette "art/palette.gpl"', bad = good + ' ]';
    const [from, to] = i % 2 ? [bad, good] : [good, bad];
    if (!(await page.evaluate((t) => window.studio.select(t), from))) throw new Error('the demo has no ' + from);
    const builds = await page.evaluate(() => window.studio.builds());
    await page.keyboard.type(to);
    const typed = Date.now();
    await page.waitForFunction(([b, marked]) => window.studio.builds() > b && !window.studio.pending() &&
      (window.studio.marks() > 0) === marked, [builds, to === bad], { polling: 2, timeout: 30000 });
    times.push(Date.now() - typed);
  }
  return times;
}

(async () => {
  const server = await serve(build);
  const base = 'http://127.0.0.1:' + server.address().port;
  const first = [], again = [];
  let sample = null, rebuilt = [], marked = [];
  try {
    for (let i = 0; i < runs; i++) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-bench-chromium-'));
      const context = await chromium.launchPersistentContext(profile, chromiumOptions(CHROMIUM, profile));
      try {
        const page = await context.newPage();
        const visit = await load(page, () => page.goto(base + '/studio/'));
        first.push(visit.ms);
        if (i === runs - 1) sample = visit;
        // The first visit's save of the demo lands before the reload.
        await page.waitForFunction(() => window.studioProjects && window.studioProjects.state().saves > 0);
        again.push((await load(page, () => page.reload())).ms);
        if (i === runs - 1) {
          rebuilt = await rebuilds(page, 11);
          marked = await marks(page, 11);
        }
      } finally {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    server.close();
  }

  // What the first visit fetched, from the studio's folder.
  const studioDir = path.join(build, 'studio');
  let total = 0;
  const sizes = [];
  for (const [url] of sample.resources) {
    const file = path.join(build, decodeURIComponent(new URL(url).pathname));
    if (!file.startsWith(studioDir) || !fs.existsSync(file)) continue;
    const gz = childProcess.execFileSync('gzip', ['-9', '-c', file], { maxBuffer: 1 << 28 }).length;
    total += gz;
    sizes.push([path.relative(studioDir, file), gz]);
  }
  const index = fs.readFileSync(path.join(studioDir, 'index.html'));
  const indexGz = childProcess.execFileSync('gzip', ['-9', '-c'], { input: index }).length;
  total += indexGz;
  sizes.unshift(['index.html', indexGz]);

  console.log('studio.load_first_ms ' + median(first).toFixed(0));
  console.log('studio.load_again_ms ' + median(again).toFixed(0));
  console.log('studio.first_load_gzip_kb ' + (total / 1024).toFixed(0));
  console.log('studio.rebuild_ms ' + median(rebuilt).toFixed(0));
  console.log('studio.rebuild_max_ms ' + Math.max(...rebuilt).toFixed(0));
  console.log('studio.marks_ms ' + median(marked).toFixed(0));
  console.log('studio.marks_max_ms ' + Math.max(...marked).toFixed(0));
  const e = (s) => process.stderr.write(s + '\n');
  e('first visit, navigation to a playable title: median ' + median(first).toFixed(0) + ' ms of ' + runs +
    ' (' + first.map((x) => x.toFixed(0)).join(', ') + ')');
  e('reload, the project from IndexedDB: median ' + median(again).toFixed(0) + ' ms (' +
    again.map((x) => x.toFixed(0)).join(', ') + ')');
  e('an edit while playing, last key to the new build in place: median ' + median(rebuilt).toFixed(0) + ' ms (' +
    rebuilt.join(', ') + ')');
  e('a mistake typed or taken back, last key to the marks: median ' + median(marked).toFixed(0) + ' ms (' +
    marked.join(', ') + ')');
  e('the last first visit, ms from navigation:');
  const events = Object.entries(sample.marks).map(([n, t]) => [t, n]);
  for (const [name, start, end] of sample.resources) {
    events.push([end, 'fetched ' + new URL(name).pathname.replace(/^\/studio\//, '') + ' (from ' + start.toFixed(0) + ')']);
  }
  events.push([sample.ms, 'the title waits for a key']);
  for (const [t, what] of events.sort((a, b) => a[0] - b[0])) e('  ' + t.toFixed(0).padStart(5) + '  ' + what);
  e('first load after gzip -9 of each file: ' + (total / 1024).toFixed(0) + ' KB');
  for (const [name, gz] of sizes) e('  ' + (gz / 1024).toFixed(1).padStart(7) + ' KB  ' + name);
})().catch((e) => {
  console.error('studio-load: ' + (e.stack || e));
  process.exit(1);
});
