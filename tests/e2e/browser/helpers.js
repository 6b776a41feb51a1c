// What the browser tests share: a static file server, Chromium's launch
// options and a run of it, waiting for a condition, and reading the game's
// text off its screen.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

// ---- a static file server on a free port of the loopback address -------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

function serve(root) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    let file = path.normalize(path.join(root, url));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (url.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- reading the screen -------------------------------------------------------

// The letters of CHAR.DAT (a file, or its bytes): slot k is the letter for
// code 32 + k, a glyph of rows x width palette indices.
function loadFont(file) {
  const data = Buffer.isBuffer(file) ? file : fs.readFileSync(file);
  const glyphs = [];
  for (let k = 0; k < 91; ++k) {
    const base = k * 100;
    const rows = data.readUInt16LE(base), width = data.readUInt16LE(base + 2);
    glyphs.push({ ch: String.fromCharCode(32 + k), rows, width, pixels: data.subarray(base + 4, base + 4 + rows * width) });
  }
  return glyphs;
}

// The letters on the text row whose top is y, matched cell by cell against
// the letter set; '?' for a cell that is no letter.
function textAt(screen, font, y) {
  let line = '';
  for (let x = 0; x <= 312; x += 8) {
    const glyph = font.find((g) => {
      if (g.rows === 0 || g.width === 0 || y + g.rows > 200) return false;
      for (let r = 0; r < g.rows; ++r)
        for (let c = 0; c < g.width; ++c)
          if (screen.pixels[(y + r) * 320 + x + c] !== g.pixels[r * g.width + c]) return false;
      return true;
    });
    line += glyph ? glyph.ch : '?';
  }
  return line.replace(/ +$/, '');
}

const TEXT_ROWS = [109, 122, 135, 148, 161, 174, 187];

// How long any wait of the browser tests may take before it gives up: far
// beyond what a loaded two-core machine needs, and paid only by a check that
// fails.
const LIMIT = 90000;

async function until(what, fn) {
  const deadline = Date.now() + LIMIT;
  for (;;) {
    const last = await fn();
    if (last) return last;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Headless, quiet, and leaving nothing outside PROFILE.
function chromiumOptions(executable, profile) {
  return {
    executablePath: executable,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: { width: 1024, height: 768 },
    // The sound library keeps its runtime folder in the temporary directory
    // for good; in the profile, it goes with the test.
    env: { ...process.env, PULSE_RUNTIME_PATH: path.join(profile, 'pulse') },
  };
}

// Serves BUILD, starts Chromium (playwright's chromium, at executable) in a
// profile of its own, runs body(context, base) and takes all of it down
// again, whether body succeeds or throws.
// options: more of Chromium's launch options (a phone's screen, say).
async function withChromium(chromium, executable, build, body, options = {}) {
  const server = await serve(build);
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veldrask-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, { ...chromiumOptions(executable, profile), ...options });
    // Playwright's own waits (a page loading, a download, a click) too.
    context.setDefaultTimeout(LIMIT);
    await body(context, base);
  } finally {
    if (context) await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// One line per check, "ok" or "FAIL" and what was checked (and, on a
// failure, what was found instead); finish() prints the count and ends the
// process with 1 when anything failed.
function checks() {
  let passed = 0, failed = 0;
  return {
    check(ok, what, detail) {
      if (ok) passed++;
      else failed++;
      console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || detail === undefined ? '' : ': ' + detail));
      return ok;
    },
    finish() {
      console.log(passed + ' passed, ' + failed + ' failed');
      process.exit(failed ? 1 : 0);
    },
  };
}

// ---- playing a key script ------------------------------------------------------

async function screenOf(page) { return page.evaluate(() => window.veldrask.screen()); }

// The key script tokens as Playwright keys.
const SCRIPT_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Space: 'Space',
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End',
  PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
function scriptKey(token) {
  if (SCRIPT_KEYS[token]) return SCRIPT_KEYS[token];
  if (/^F([1-9]|1[0-2])$/.test(token)) return token;
  const m = /^(Ctrl|Alt)-([A-Z])$/.exec(token);
  if (m) return (m[1] === 'Ctrl' ? 'Control+' : 'Alt+') + m[2].toLowerCase();
  throw new Error('key script token not played in the browser: ' + token);
}

// Plays a key script on the page the way veldrask-replay does: each key when
// the game waits for one, snaps at that moment. Returns the snapped screens.
async function playScript(page, text) {
  const tokens = text.split('\n').map((l) => l.replace(/#.*/, '')).join(' ').match(/"(?:[^"\\]|\\.)*"|\S+/g) || [];
  const waiting = () => page.waitForFunction(() => window.veldrask.waiting(), null, { polling: 10, timeout: LIMIT });
  const snaps = {};
  for (let i = 0; i < tokens.length; ++i) {
    const t = tokens[i];
    await waiting();
    if (t === 'snap') snaps[tokens[++i]] = await screenOf(page);
    else if (t === 'wait') await page.waitForTimeout(Number(tokens[++i]));
    else if (t.startsWith('"')) {
      for (const ch of t.slice(1, -1).replace(/\\(.)/g, '$1')) {
        await waiting();
        await page.keyboard.press(ch === ' ' ? 'Space' : ch);
      }
    } else await page.keyboard.press(scriptKey(t));
  }
  return snaps;
}

// ---- PNG files -------------------------------------------------------------------

// The samples of an 8-bit PNG of one of the colour types in `channels` (its
// type: samples a pixel), unfiltered, row after row: the replay's indexed
// snapshots and a browser's RGB(A) screenshots alike.
function readPng(data, channels, what) {
  let pos = 8, width = 0, height = 0, perPixel = 0;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos), type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      perPixel = channels[body[9]];
      if (body[8] !== 8 || !perPixel || body[12] !== 0) throw new Error(what);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * perPixel, out = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= perPixel ? out[y * stride + x - perPixel] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= perPixel && y > 0 ? out[(y - 1) * stride + x - perPixel] : 0;
      let pred = 0;
      if (filter === 1) pred = a;
      else if (filter === 2) pred = b;
      else if (filter === 3) pred = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = (v + pred) & 0xFF;
    }
  }
  return { width, height, perPixel, samples: out };
}

// ---- the accessibility auditor -----------------------------------------------

// axe-core's findings on the page (or frame) as it stands, printed one
// line per rule broken; returns those of impact serious or critical.
async function audit(frame, build, state) {
  const axe = path.join(build, 'web-node', 'playwright', 'node_modules', 'axe-core', 'axe.min.js');
  if (!(await frame.evaluate(() => typeof window.axe === 'object'))) await frame.addScriptTag({ path: axe });
  const found = await frame.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  for (const v of found) console.log('axe  ' + state + ': ' + v.impact + ' ' + v.id + ' at ' + v.nodes.join(', '));
  if (!found.length) console.log('axe  ' + state + ': no violations');
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

module.exports = { audit, readPng, serve, loadFont, textAt, TEXT_ROWS, LIMIT, until, chromiumOptions, withChromium, checks,
  playScript, screenOf };
