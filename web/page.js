// The page around the game: the screen, the keyboard queue, the tones, the
// console, the game's words as text (a transcript, a live region for screen
// readers, the browser's voice), and loading a game's files into the
// program's virtual file system.
// Each start of the game is a fresh instance of the program (a "run"); the
// run a restart replaces is left suspended and never woken again.
'use strict';

(function () {
  // What the engine and the page must agree on (contracts.js, made by the build).
  const CONTRACTS = window.VeldraskContracts;
  const GAME_FILES = CONTRACTS.GAME_FILES;
  // A game's own words; a game without them uses the engine's.
  const OPTIONAL_FILES = CONTRACTS.OPTIONAL_FILES;
  const ALL_FILES = GAME_FILES.concat(OPTIONAL_FILES);
  const PAGE_TITLE = document.title;
  const KEY_QUEUE_MAX = 16;  // type-ahead, about what the BIOS buffer held
  const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS',
    'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super']);
  const TONE_VOLUME = 0.08;   // square waves are loud, even at 100%
  const TONE_RAMP_S = 0.002;  // start and stop without clicks

  const $ = (id) => document.getElementById(id);
  // Inside the studio the game restarts with every build: its opening
  // fades, 128 palette steps each waiting for a frame before the title can
  // be used, are run through without waiting (see hooksFor).
  const EMBEDDED = new URLSearchParams(window.location.search).has('embedded');
  // A released game's page (veldrask-kit release writes it): its one game,
  // by name beside the page, or in the one-file page the game's bytes and
  // the program's WebAssembly, so that it plays from a file with no server.
  const RELEASE = window.VeldraskRelease || null;
  const RELEASE_WASM = RELEASE && RELEASE.wasm ? fromBase64(RELEASE.wasm) : null;
  const stage = $('stage');
  const canvas = $('screen');
  const ctx = canvas.getContext('2d', { alpha: false });
  const image = ctx.createImageData(320, 200);
  const image32 = new Uint32Array(image.data.buffer);
  // The frame at its own size, drawn onto the screen at the screen's size.
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceCtx = source.getContext('2d', { alpha: false });
  const palette32 = new Uint32Array(256);

  let run = null;  // the current run
  // The typing line and the key buttons (touch.js), told what the game
  // prints and when it waits; a page without them is told nothing.
  let touch = { heard() {}, waiting() {}, started() {} };
  let runs = 0;    // how many were started
  let transcriptRestored = false;  // by the first run to start
  let consoleText = '';

  function fromBase64(text) {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // A program's options, with the WebAssembly the page carries when it does.
  function programOptions(options) {
    if (RELEASE_WASM) options.wasmBinary = RELEASE_WASM;
    return options;
  }

  // ---- screen -------------------------------------------------------------

  // The DAC's 6-bit components widened to 8 bits as the VGA's converter does.
  function widen(c) { return ((c << 2) | (c >> 4)) & 0xFF; }

  function draw(heap, pixels, dac, mode) {
    for (let i = 0; i < 256; ++i) {
      const r = widen(heap[dac + 3 * i]), g = widen(heap[dac + 3 * i + 1]), b = widen(heap[dac + 3 * i + 2]);
      palette32[i] = (0xFF000000 | (b << 16) | (g << 8) | r) >>> 0;
    }
    if (mode === 0x13) {
      for (let i = 0; i < 64000; ++i) image32[i] = palette32[heap[pixels + i]];
    } else {
      // The text modes: the console output is on the page below; the screen
      // keeps the text screen's background colour, through its fades.
      image32.fill(palette32[0]);
    }
    sourceCtx.putImageData(image, 0, 0);
    blit();
  }

  function blit() {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  // The largest whole multiple of 320x240 device pixels that fits, or a
  // smaller fraction when even one does not. Where the page's style says
  // the picture fills the stage (a phone's screen), it does, at any size,
  // sharp: each game pixel is widened to whole device pixels and the result
  // smoothed down to the size, which blurs an edge by one device pixel at
  // most and keeps every pixel as wide as the next.
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const w = stage.clientWidth, h = stage.clientHeight;
    const k = Math.floor(Math.min((w * dpr) / 320, (h * dpr) / 240));
    const fill = getComputedStyle(stage).getPropertyValue('--fill').trim() === '1';
    let cssW, cssH;
    let backW = 320, backH = 200;
    if (fill) {
      const s = Math.min(w / 320, h / 240);
      cssW = 320 * s;
      cssH = 240 * s;
      backW = 320 * Math.max(1, Math.ceil((cssW * dpr) / 320));
      backH = 200 * Math.max(1, Math.ceil((cssH * dpr) / 200));
    } else if (k >= 1) {
      cssW = (320 * k) / dpr;
      cssH = (240 * k) / dpr;
    } else {
      const s = Math.min(w / 320, h / 240);
      cssW = 320 * s;
      cssH = 240 * s;
    }
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    canvas.classList.toggle('sharp', fill);
    if (canvas.width !== backW || canvas.height !== backH) {
      canvas.width = backW;
      canvas.height = backH;
      blit();
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  // ---- sound --------------------------------------------------------------

  const sound = {
    ctx: null, osc: null, gain: null, on: true, volume: 100,  // per cent
    recent: [],  // the last tones asked for, in Hz (0: off), for the test
    started: 0,  // how many tones were started
    // Browsers let a page make sound only after the player has done something.
    unlock() {
      if (this.ctx === null) {
        try {
          const AudioContext = window.AudioContext || window.webkitAudioContext;
          this.ctx = new AudioContext();
          this.osc = this.ctx.createOscillator();
          this.osc.type = 'square';
          this.gain = this.ctx.createGain();
          this.gain.gain.value = 0;
          this.osc.connect(this.gain).connect(this.ctx.destination);
          this.osc.start();
        } catch (e) {
          this.ctx = false;  // no sound device: silent, not an error
        }
      }
      if (this.ctx && this.ctx.state === 'suspended') this.ctx.resume().catch(() => {});
    },
    tone(hz) {
      if (hz > 0) this.started++;
      this.recent.push(hz);
      if (this.recent.length > 16) this.recent.shift();
      if (!this.ctx) return;
      const t = this.ctx.currentTime;
      const g = this.gain.gain;
      g.cancelScheduledValues(t);
      if (hz > 0 && this.on) {
        this.osc.frequency.setValueAtTime(Math.min(hz, 20000), t);
        g.setTargetAtTime(TONE_VOLUME * this.volume / 100, t, TONE_RAMP_S);
      } else {
        g.setTargetAtTime(0, t, TONE_RAMP_S);
      }
    },
  };

  // ---- the game's words ---------------------------------------------------

  // The program hands over each finished line with its kind, numbered as the
  // engine's TextKind. A line joins the transcript at once; when the game
  // next waits, the lines since the last wait go to the live region, which a
  // screen reader reads out, and to the browser's voice when reading aloud.
  // The player's own commands are shown but not read back. The marker's
  // moves in a menu are read out but left out of the transcript, which
  // keeps the item Enter chose.
  const KINDS = CONTRACTS.TEXT_KINDS;
  const PREFIXES = { story: '', command: '> ', box: '| ', chosen: '| * ' };
  const UNSAID = new Set(['command', 'game', 'chosen', 'resumed']);
  const LIVE_KEPT = 20;  // batches left in the live region; older ones go

  const words = {
    lines: [],   // the session's transcript, as the desktop's file has it
    fresh: [],   // to be announced at the next wait
    readAloud: false,
    voiceError: '',  // why the voice stopped reading, until the player asks again
    spoken: [],  // what was given to the voice, and each interruption as null
  };

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + ' ' +
      two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds());
  }

  // A line of the transcript in the pane and in the session's text; a new
  // game's header is set off from what came before by an empty line.
  function showLine(kind, line) {
    if (kind === 'game' && words.lines.length) words.lines.push('');
    words.lines.push(line);
    const div = document.createElement('div');
    div.className = kind;
    div.textContent = line;
    $('transcript').appendChild(div);
  }

  function addLine(kind, text) {
    const el = $('transcript');
    // Only a reader who has not scrolled back is carried along.
    const atEnd = el.scrollTop + el.clientHeight >= el.scrollHeight - 4;
    if (!UNSAID.has(kind) && text !== '') words.fresh.push(text);
    if (kind === 'mark') return;
    const line = kind === 'game' ? '=== Veldrask, ' + stamp(new Date()) + ' ==='
      : kind === 'resumed' ? '=== Resumed from ' + text + ' ===' : PREFIXES[kind] + text;
    showLine(kind, line);
    keepLine(kind, line);
    if (atEnd) el.scrollTop = el.scrollHeight;
  }

  // Each game's transcript stays in the browser's storage, its newest lines
  // as [kind, line], so that a reload of the page finds it in the pane and in
  // the download. Not inside the studio: each of its builds is a game of its
  // own, and its transcripts would pile up.
  const TRANSCRIPT_KEY = 'veldrask.transcript.';  // and the game's id
  const TRANSCRIPT_KEPT = 2000;  // lines of each game
  const kept = { id: null, lines: [], changed: false };

  function keptOf(id) {
    try {
      const lines = JSON.parse(localStorage.getItem(TRANSCRIPT_KEY + id) || '[]');
      if (Array.isArray(lines) && lines.every((l) => Array.isArray(l) && l.length === 2 &&
          KINDS.includes(l[0]) && typeof l[1] === 'string')) return lines;
    } catch (e) {
      // storage turned off or a damaged entry: nothing kept
    }
    return [];
  }

  // The transcript is kept for the game about to be played; on the page's
  // first start, what it kept before comes back into the pane.
  function keepFor(id, restore) {
    if (EMBEDDED || id === kept.id) return;
    keepNow();
    kept.id = id;
    kept.lines = keptOf(id);
    if (restore) {
      for (const [kind, line] of kept.lines) showLine(kind, line);
      $('transcript').scrollTop = $('transcript').scrollHeight;
    }
  }

  function keepLine(kind, line) {
    if (kept.id === null) return;
    kept.lines.push([kind, line]);
    if (kept.lines.length > TRANSCRIPT_KEPT) kept.lines.splice(0, kept.lines.length - TRANSCRIPT_KEPT);
    kept.changed = true;
  }

  // Written when the game waits, a batch of lines at a time.
  function keepNow() {
    if (!kept.changed) return;
    kept.changed = false;
    try {
      localStorage.setItem(TRANSCRIPT_KEY + kept.id, JSON.stringify(kept.lines));
    } catch (e) {
      // storage full or turned off: the pane and the download still have it
    }
  }

  function announce() {
    keepNow();
    if (!words.fresh.length) return;
    const said = words.fresh.join('\n');
    words.fresh = [];
    const live = $('live');
    const p = document.createElement('p');
    p.textContent = said;
    live.appendChild(p);
    while (live.childNodes.length > LIVE_KEPT) live.removeChild(live.firstChild);
    if (words.readAloud) {
      words.spoken.push(said);
      speak(said);
    }
  }

  const hasVoice = () => !!window.speechSynthesis && typeof window.SpeechSynthesisUtterance === 'function';

  // The errors of an utterance cut short by a key are no failure.
  const NOT_FAILED = new Set(['canceled', 'interrupted']);
  const NO_VOICE = new Set(['synthesis-unavailable', 'synthesis-failed', 'voice-unavailable', 'language-unavailable']);

  function speak(text) {
    if (!hasVoice()) {
      voiceFailed('synthesis-unavailable');
      return;
    }
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.addEventListener('error', (ev) => {
      // Before the player has pressed anything the browser may refuse to
      // speak; it will once they have.
      const early = ev.error === 'not-allowed' && navigator.userActivation && !navigator.userActivation.hasBeenActive;
      if (!NOT_FAILED.has(ev.error) && !early) voiceFailed(ev.error);
    });
    window.speechSynthesis.speak(utterance);
  }

  // A browser without a voice would take every text and say none of it: the
  // player is told, and reading is off (and kept off, so that the next
  // visit does not fail the same way) until they ask for it again.
  function voiceFailed(error) {
    if (!words.readAloud) return;  // the rest of the queue failing too
    setReadAloud(false);
    words.voiceError = error;
    showReadAloud();
    notice('Read aloud: ' + voiceProblem());
  }

  function voiceProblem() {
    return NO_VOICE.has(words.voiceError) ? 'this browser has no voice' : 'the browser\'s voice failed (' + words.voiceError + ')';
  }

  function showReadAloud() {
    const b = $('read-aloud');
    const why = !words.voiceError ? '' : NO_VOICE.has(words.voiceError) ? ', no voice' : ', voice failed';
    b.textContent = 'Read aloud: ' + (words.readAloud ? 'on' : 'off' + why);
    b.setAttribute('aria-pressed', String(words.readAloud));
    b.title = words.voiceError ? 'Read aloud: ' + voiceProblem() + '; press to try again'
      : 'Speak new text with the browser\'s voice; any key stops it';
  }

  // Read aloud stays with the page, as the sound's settings do.
  const READ_ALOUD_KEY = 'veldrask.readAloud';
  function loadReadAloud() {
    try {
      const saved = JSON.parse(localStorage.getItem(READ_ALOUD_KEY) || '{}');
      if (typeof saved.on === 'boolean') words.readAloud = saved.on;
    } catch (e) {
      // storage turned off or a damaged entry: off
    }
  }

  function setReadAloud(on) {
    words.readAloud = on;
    words.voiceError = '';
    if (!on && hasVoice()) window.speechSynthesis.cancel();
    showReadAloud();
    try {
      localStorage.setItem(READ_ALOUD_KEY, JSON.stringify({ on }));
    } catch (e) {
      // not kept, but still in effect
    }
    if (on && !hasVoice()) voiceFailed('synthesis-unavailable');
  }

  // A key stops the voice, as it stops a screen reader.
  function interruptVoice() {
    if (!words.readAloud) return;
    words.spoken.push(null);
    if (hasVoice()) window.speechSynthesis.cancel();
  }

  function downloadTranscript() {
    const blob = new Blob([words.lines.join('\n') + (words.lines.length ? '\n' : '')], { type: 'text/plain' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'veldrask-transcript.txt';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 0);
  }

  // The sound's settings stay with the page in the browser's storage.
  const SOUND_KEY = 'veldrask.sound';
  function loadSound() {
    try {
      const saved = JSON.parse(localStorage.getItem(SOUND_KEY) || '{}');
      if (typeof saved.on === 'boolean') sound.on = saved.on;
      if (Number.isInteger(saved.volume) && saved.volume >= 0 && saved.volume <= 100) sound.volume = saved.volume;
    } catch (e) {
      // storage turned off or a damaged entry: the defaults
    }
  }

  function setSound(on, volume) {
    sound.on = on;
    sound.volume = Math.max(0, Math.min(100, volume));
    if (!sound.on) sound.tone(0);
    const b = $('sound');
    b.textContent = 'Sound: ' + (sound.on ? 'on' : 'off') + (sound.volume < 100 ? ', ' + sound.volume + '%' : '');
    b.setAttribute('aria-pressed', String(sound.on));
    try {
      localStorage.setItem(SOUND_KEY, JSON.stringify({ on: sound.on, volume: sound.volume }));
    } catch (e) {
      // not kept, but still in effect
    }
  }

  // ---- screenshots --------------------------------------------------------

  const CRC_TABLE = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();

  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // The 320x200 picture as an 8-bit indexed PNG with the DAC as its palette,
  // as the desktop player and veldrask-replay write it.
  async function indexedPng(pixels, dac) {
    const header = new Uint8Array(13);
    const hv = new DataView(header.buffer);
    hv.setUint32(0, 320);
    hv.setUint32(4, 200);
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits, indexed
    const palette = new Uint8Array(768);
    for (let i = 0; i < 768; ++i) palette[i] = widen(dac[i] & 63);
    const rows = new Uint8Array(200 * 321);
    for (let y = 0; y < 200; ++y) rows.set(pixels.subarray(y * 320, y * 320 + 320), y * 321 + 1);
    // The browser's own zlib stream, which is what a PNG's image data is.
    const zipped = new Uint8Array(await new Response(new Blob([rows]).stream()
      .pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    return new Blob([signature, chunk('IHDR', header), chunk('PLTE', palette), chunk('IDAT', zipped),
      chunk('IEND', new Uint8Array(0))], { type: 'image/png' });
  }

  async function screenshot(r) {
    if (!r.frame || !r.module.HEAPU8) return;
    const heap = r.module.HEAPU8, f = r.frame;
    const blob = await indexedPng(heap.slice(f.pixels, f.pixels + 64000), heap.slice(f.dac, f.dac + 768));
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    const name = 'veldrask-' + stamp + '.png';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    notice('Screenshot ' + name + ' saved to your downloads');
  }

  // A short word about a key of the page's own, in the status line.
  let noticeTimer = null;
  function notice(text) {
    const playing = $('status').textContent;
    setStatus(text);
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { if ($('status').textContent === text) setStatus(playing); }, 2500);
  }

  // The keys of the page, not of the game (outside_keys.h): the program
  // takes them out of the key stream and hands them here.
  const OUTSIDE = CONTRACTS.OUTSIDE_KEYS;
  function outsideKey(r, action) {
    if (action === OUTSIDE.SOUND_ON_OFF) {
      setSound(!sound.on, sound.volume);
      notice('Sound ' + (sound.on ? 'on' : 'off'));
    } else if (action === OUTSIDE.VOLUME_DOWN || action === OUTSIDE.VOLUME_UP) {
      setSound(true, sound.volume + (action === OUTSIDE.VOLUME_UP ? CONTRACTS.VOLUME_STEP : -CONTRACTS.VOLUME_STEP));
      notice('Volume ' + sound.volume + '%');
    } else if (action === OUTSIDE.SCREENSHOT) {
      screenshot(r);
    }
  }

  // ---- saves --------------------------------------------------------------
  // The program keeps its saves under SAVE_PLACE, in IndexedDB: the page
  // fills the place from there before a run starts and copies it back after
  // every save, so that a reload finds the game where it was. What a save
  // is, where it goes and what the game is called are the program's to know
  // (src/game/web/saves.cpp): the page asks it, and a save comes and goes
  // through the code of the game's own save lists.
  const SAVE_PLACE = '/saves';

  // The run's program, once its runtime is up: it can be asked then, and
  // still after its game has ended.
  const programOf = (r) => (r && r.asked ? r.module : null);

  // fn(address, size) of a copy of bytes in the program's memory; null when
  // it has no room for them.
  function withBytes(m, bytes, fn) {
    const at = m._malloc(Math.max(bytes.length, 1));
    if (!at) return null;
    try {
      m.HEAPU8.set(bytes, at);
      return fn(at, bytes.length);
    } finally {
      m._free(at);
    }
  }

  // The program's name for the game whose GAME.DAT this is.
  const gameIdOf = (m, bytes) => withBytes(m, bytes || new Uint8Array(), (at, n) => m.UTF8ToString(m._vk_game_id(at, n))) || '';

  // One copy to IndexedDB at a time; a save made meanwhile is copied after.
  function syncSaves(r) {
    const FS = r.module && r.module.FS;
    if (!FS || !r.savesMounted) return;
    if (r.syncing) {
      r.syncAgain = true;
      return;
    }
    r.syncing = true;
    FS.syncfs(false, (err) => {
      r.syncing = false;
      if (err) notice('The saves could not be kept in the browser: ' + err);
      if (r.syncAgain) {
        r.syncAgain = false;
        syncSaves(r);
      } else {
        r.synced++;
        // The shelf shows Continue from the game's first save on.
        if (r.synced === 1 && shelf) shelf.refresh();
      }
    });
  }

  // A game's name as a file's: lower case letters and digits, the rest as
  // single dashes.
  function slug(name) {
    return (name || '').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') || 'veldrask';
  }

  // YYYY-MM-DD-HHMM
  const fileStamp = (date) => stamp(date).slice(0, 16).replace(' ', '-').replace(':', '');

  function exportSave() {
    const r = run;
    const m = programOf(r);
    // Empty and nothing read: there is no autosave.
    const why = m ? m.UTF8ToString(m._vk_export_autosave()) : '';
    const size = m ? m._vk_exported_size() >>> 0 : 0;
    if (why || size === 0) {
      notice(why || 'There is no save of this game yet: it is made after the first command');
      return;
    }
    const at = m._vk_exported_save();
    const blob = new Blob([m.HEAPU8.slice(at, at + size)], { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = slug(r.title) + '-autosave-' + fileStamp(new Date()) + '.sav';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    notice('The game as it stands saved to your downloads as ' + link.download);
  }

  // What the last import said, for the test as much as for the player.
  let imported = '', imports = 0;
  function importNotice(text) {
    imported = text;
    imports++;
    notice(text);
  }

  // The save is checked as the load list checks it, and refused with the
  // list's own words, before the player is asked anything.
  async function importSave(file) {
    const r = run;
    const m = programOf(r);
    if (!m || !r.savesMounted) {
      importNotice('Saves cannot be kept in this browser');
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      importNotice(file.name + ' could not be read');
      return;
    }
    const ask = (fn) => withBytes(m, bytes, fn) ?? file.name + ' could not be read';
    const refused = ask((at, n) => m.UTF8ToString(m._vk_check_save(at, n)));
    if (refused) {
      importNotice(refused);
      return;
    }
    const slot = m._vk_import_slot();
    if (m._vk_slot_taken(slot) &&
        !window.confirm('All nine slots are taken. Put the save in slot ' + slot + ' instead of the one there?')) return;
    // Written as F7 writes a save; the copy to IndexedDB follows (savesWritten).
    const failed = ask((at, n) => m.UTF8ToString(m._vk_import_save(slot, at, n)));
    if (failed) {
      importNotice(failed);
      return;
    }
    importNotice('The save is in slot ' + slot + ': F8 in the game, or LOAD GAME on the title, loads it');
  }

  // ---- status, console ----------------------------------------------------

  function setStatus(text) { $('status').textContent = text; }

  function appendConsole(text) {
    consoleText += text;
    const el = $('console');
    el.textContent += text.replace(/\r/g, '');
    el.scrollTop = el.scrollHeight;
  }

  // The console has said it already when the message is all it holds; the
  // notice is the more visible place.
  function showFatal(text) {
    const el = $('fatal');
    el.textContent = text.replace(/\r/g, '');
    el.hidden = false;
    $('console').hidden = consoleText.trim() === text.trim();
  }

  function showEnded(code) {
    const text = 'The game has ended (exit code ' + code + ')';
    setStatus(text);
    $('ended-text').textContent = text;
    $('ended').hidden = false;
    $('play-again').focus();  // Enter or Space plays again
  }

  // ---- runs ---------------------------------------------------------------

  // Runs fn as soon as the page has handled what is queued, without the
  // clamped delay of chained zero timeouts.
  const soonChannel = new MessageChannel();
  const soonQueue = [];
  soonChannel.port1.onmessage = () => soonQueue.shift()();
  function soon(fn) {
    soonQueue.push(fn);
    soonChannel.port2.postMessage(0);
  }

  // Whoever listens around the page (the studio's coverage view) hears what
  // the game runs, with the id of the game that ran it. Without a listener
  // the hooks have no story, and the program sets no listener of its own.
  let storyListener = null;

  // What the program calls back into (library.js), bound to one run.
  function hooksFor(r) {
    const story = storyListener
      ? { story(event, a, b, c, d) { if (!r.stopped && storyListener) storyListener(r.gameId, event, a, b, c, d); } }
      : {};
    return {
      ...story,
      waitKey(wake) {
        if (r.stopped) return;
        r.quickStart = false;
        announce();
        if (r.keys.length) {
          wake(r.keys.shift());
        } else {
          r.keyWaiter = wake;
          touch.waiting();
        }
      },
      sleep(ms, wake) {
        if (r.stopped) return;
        announce();
        if (r.quickStart) soon(() => { if (!r.stopped) wake(); });
        else setTimeout(() => { if (!r.stopped) wake(); }, ms);
      },
      present(heap, pixels, dac, mode) {
        if (r.stopped) return;
        if (!r.frame) performance.mark('game: first frame');
        r.frame = { pixels, dac, mode };
        draw(heap, pixels, dac, mode);
      },
      tone(hz) { if (!r.stopped) sound.tone(hz); },
      text(kind, text) {
        if (r.stopped) return;
        addLine(KINDS[kind] || 'story', text);
        touch.heard(KINDS[kind] || 'story', text);
      },
      outsideKey(action) { if (!r.stopped) outsideKey(r, action); },
      console(text) { if (!r.stopped) appendConsole(text); },
      fatal(text) { if (!r.stopped) showFatal(text); },
      title(text) {
        if (r.stopped) return;
        r.title = text;
        named(text);
      },
      notice(text) { if (!r.stopped) notice(text); },
      // Also after the game has ended: an import writes then.
      savesWritten() { syncSaves(r); },
      reloadDone(outcome) { if (!r.stopped) reloaded(r, outcome); },
      exit(code) {
        if (r.stopped) return;
        r.ended = code;
        r.stopped = true;
        sound.tone(0);
        showEnded(code);
      },
    };
  }

  // The program itself broke (a trap in the WebAssembly, say): nothing of
  // the game can go on, and the page says so rather than freeze silently.
  function crashed(r, what) {
    if (r.stopped) return;
    r.stopped = true;
    sound.tone(0);
    showFatal('The program stopped: ' + what);
    setStatus('The game has stopped');
  }

  // The game's own name for the tab; inside the studio the pane is headed
  // with it too, the studio being the one program there.
  function named(text) {
    document.title = text;
    if (EMBEDDED) document.querySelector('h1').textContent = text;
  }

  // title: the game's name from its card, for the tab until the game names
  // itself (not every game does).
  function start(files, label, title) {
    if (run) run.stopped = true;
    sound.tone(0);
    consoleText = '';
    $('console').textContent = '';
    $('console').hidden = false;
    $('fatal').hidden = true;
    $('ended').hidden = true;
    const r = { stopped: false, played: false, keys: [], keyWaiter: null, ended: null, frame: null, files, label, module: null,
      gameId: '', asked: false, savesMounted: false, syncing: false, syncAgain: false, synced: 0,
      quickStart: EMBEDDED, title: title || '', cardTitle: title || '' };
    run = r;
    runs++;
    touch.started();
    performance.mark('game: start');
    named(title || PAGE_TITLE);  // until the game names itself
    setStatus('Playing ' + label);
    const missing = GAME_FILES.filter((n) => !files.has(n));
    $('files').textContent = missing.length
      ? 'Files missing from this game: ' + missing.join(', ') + '.'
      : '';
    r.module = {
      veldraskPage: hooksFor(r),
      preRun: [function (Module) {
        const FS = Module.FS;
        FS.mkdir('/game');
        for (const [name, data] of files) FS.writeFile('/game/' + name, data);
        FS.chdir('/game');
        // The saves from IndexedDB first; without it (a private window, say)
        // they last as long as the page.
        FS.mkdir(SAVE_PLACE);
        try {
          FS.mount(FS.filesystems.IDBFS, {}, SAVE_PLACE);
        } catch (e) {
          return;
        }
        Module.addRunDependency('saves');
        FS.syncfs(true, (err) => {
          r.savesMounted = !err;
          if (err) notice('Saves are kept only while the page is open: ' + err);
          Module.removeRunDependency('saves');
        });
      }],
      // Before main: the game's name is the program's to work out, and the
      // transcript kept under it is needed from the game's first line.
      // The platform check (web/check) is a program without the game, and
      // is asked nothing.
      onRuntimeInitialized() {
        r.asked = typeof r.module._vk_game_id === 'function';
        if (!r.asked) return;
        r.gameId = gameIdOf(r.module, files.get('GAME.DAT'));
        if (r.stopped) return;
        keepFor(r.gameId, !transcriptRestored);
        transcriptRestored = true;
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => crashed(r, what),
    };
    window.createVeldrask(programOptions(r.module)).catch((e) => {
      if (!r.stopped) showFatal('The program could not be started: ' + e);
    });
    stage.focus();
  }

  // ---- new files in the running game ---------------------------------------

  const RELOAD_OUTCOMES = CONTRACTS.RELOAD_OUTCOMES;

  // Each build goes into a folder of its own, so that nothing the program
  // has open changes under it; the program is handed the folder's name as a
  // key event of its own, which it holds until it can take it (in a box or a
  // conversation it waits for the command line or the title).
  function reload(files) {
    const r = run;
    const FS = r && !r.stopped && r.module && r.module.FS;
    if (!FS) {
      start(files, r ? r.label : 'the game');
      return Promise.resolve('restarted');
    }
    r.reloads = (r.reloads || 0) + 1;
    if (!FS.analyzePath('/live').exists) FS.mkdir('/live');
    const folder = '/live/' + r.reloads;
    FS.mkdir(folder);
    for (const [name, data] of files) FS.writeFile(folder + '/' + name, data);
    r.files = files;
    return new Promise((resolve) => {
      (r.reloadWaiters = r.reloadWaiters || []).push({ folder: r.reloads, resolve });
      const ev = { code: 'VeldraskReload', key: folder, modifiers: 0 };
      if (r.keyWaiter) {
        const wake = r.keyWaiter;
        r.keyWaiter = null;
        wake(ev);
      } else {
        // One request waits at a time, the newest: the program takes the
        // first it reads, and the folders before the newest go once it has.
        const waiting = r.keys.findIndex((k) => k.code === 'VeldraskReload');
        if (waiting >= 0) r.keys[waiting] = ev;
        else r.keys.push(ev);
      }
    });
  }

  // The program holds only the newest request, so one outcome answers every
  // request made so far. The folders before the one taken are of no more use.
  function reloaded(r, code) {
    const outcome = RELOAD_OUTCOMES[code] || 'failed';
    const FS = r.module.FS;
    if (outcome !== 'failed') {
      r.gameId = gameIdOf(r.module, r.files.get('GAME.DAT'));
      for (let n = (r.removedReloads || 0) + 1; n < r.reloads; ++n) {
        const folder = '/live/' + n;
        if (!FS.analyzePath(folder).exists) continue;
        for (const name of FS.readdir(folder)) if (name !== '.' && name !== '..') FS.unlink(folder + '/' + name);
        FS.rmdir(folder);
        r.removedReloads = n;
      }
    }
    for (const w of (r.reloadWaiters || []).splice(0)) w.resolve(outcome);
  }

  // ---- keyboard -----------------------------------------------------------

  function modifiers(ev) {
    let m = 0;
    if (ev.shiftKey) m |= 1;
    if (ev.ctrlKey) m |= 2;
    if (ev.altKey) m |= 4;
    if (ev.metaKey) m |= 8;
    if (ev.getModifierState && ev.getModifierState('AltGraph')) m |= 16;
    return m;
  }

  // A key for the game: to the program if it waits, else queued, up to
  // `limit` keys. False when it was not taken.
  function giveKey(key, limit) {
    const r = run;
    if (!r || r.stopped) return false;
    r.played = true;
    interruptVoice();
    if (r.keyWaiter) {
      const wake = r.keyWaiter;
      r.keyWaiter = null;
      wake(key);
    } else if (r.keys.length < limit) {
      r.keys.push(key);
    } else {
      return false;
    }
    return true;
  }

  function onKeyDown(ev) {
    // The typing line (touch.js) hands on the keys it does not type.
    if (ev.target instanceof HTMLInputElement && ev.target.id !== 'type-line') return;
    sound.unlock();
    if (ev.altKey && (ev.code === 'Enter' || ev.code === 'NumpadEnter')) {
      ev.preventDefault();
      toggleFullscreen();
      return;
    }
    if (MODIFIER_KEYS.has(ev.key)) return;
    // Meta combinations and F12 stay the browser's (shortcuts, developer
    // tools), and so does Tab, which no game answers but with a beep: it
    // takes the keyboard to the page's controls and back.
    if (ev.metaKey || ev.key === 'F12' || ev.key === 'Tab') return;
    if (!run || run.stopped) return;
    ev.preventDefault();
    giveKey({ code: ev.code || '', key: ev.key || '', modifiers: modifiers(ev) }, KEY_QUEUE_MAX);
  }

  // ---- loading a game -----------------------------------------------------

  // Letter case as the program folds it: ASCII letters only.
  const fold = (name) => name.replace(/[A-Z]/g, (c) => c.toLowerCase());

  function canonicalName(name) {
    const folded = fold(name);
    return ALL_FILES.find((n) => fold(n) === folded) || null;
  }

  // The names a game file may have are ASCII, so comparing them as strings
  // is the byte order the program uses.
  const byteOrder = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

  async function readChosen(fileList, label) {
    const gameFile = Array.from(fileList).filter((f) => isGameFile(f.name)).sort((a, b) => byteOrder(a.name, b.name))[0];
    if (gameFile) {
      const others = Array.from(fileList).filter((f) => f !== gameFile).map((f) => f.name);
      await openGameFile(() => bytesOfFile(gameFile), gameFile.name, others);
      return;
    }
    const files = new Map();
    const ignored = [];
    // From a chosen folder, files at its top take precedence over namesakes
    // in folders below it; among namesakes side by side, as in the program,
    // the exact name, else the first in byte order.
    const depth = (f) => (f.webkitRelativePath || f.name).split('/').length;
    const exact = (f) => (canonicalName(f.name) === f.name ? 0 : 1);
    const order = (a, b) => depth(a) - depth(b) || exact(a) - exact(b) || byteOrder(a.name, b.name);
    for (const f of Array.from(fileList).sort(order)) {
      const name = canonicalName(f.name);
      if (!name || files.has(name)) {
        ignored.push(f.name);
        continue;
      }
      files.set(name, new Uint8Array(await f.arrayBuffer()));
    }
    if (files.size === 0) {
      setStatus('None of the chosen files belongs to a game (' + ALL_FILES.join(', ') + '); the game goes on.');
      return;
    }
    start(files, label);
    if (ignored.length) $('files').textContent += ' Not used: ' + ignored.join(', ') + '.';
  }

  // ---- a game file (NAME.veldrask) ------------------------------------------

  const GAME_FILE = CONTRACTS.GAME_FILE;
  const isGameFile = (name) => fold(name).endsWith(GAME_FILE.EXTENSION);
  const tooLarge = (label, n) => label + ': ' + n + ' bytes, more than the ' + GAME_FILE.MAX_BYTES +
    ' a game file may hold';

  // What went wrong in reading a game file, with the file first.
  class GameFileRefused extends Error {}

  async function bytesOfFile(file) {
    if (file.size > GAME_FILE.MAX_BYTES) throw new GameFileRefused(tooLarge(file.name, file.size));
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      throw new GameFileRefused(file.name + ': could not be read (' + e.message + ')');
    }
  }

  // The game file at url, read no further than a game file may be long.
  async function bytesAt(url, label) {
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      // The browser tells the page no more than this, whether the server
      // is not there or it does not allow this page (CORS).
      throw new GameFileRefused(label + ': could not be fetched from ' + url.href +
        ' (no answer, or the server does not let other sites read it)');
    }
    if (!response.ok) {
      throw new GameFileRefused(label + ': could not be fetched from ' + url.href + ' (HTTP ' + response.status +
        (response.statusText ? ' ' + response.statusText : '') + ')');
    }
    const said = Number(response.headers.get('Content-Length'));
    if (said > GAME_FILE.MAX_BYTES) throw new GameFileRefused(tooLarge(label, said));
    const chunks = [];
    let size = 0;
    try {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > GAME_FILE.MAX_BYTES) {
          reader.cancel().catch(() => {});
          throw new GameFileRefused(label + ': more than the ' + GAME_FILE.MAX_BYTES + ' bytes a game file may hold');
        }
        chunks.push(value);
      }
    } catch (e) {
      if (e instanceof GameFileRefused) throw e;
      throw new GameFileRefused(label + ': the download from ' + url.href + ' broke off (' + e.message + ')');
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  // The game file read by the engine's own reader, in a program of its own
  // that is never started (reader, when given: the shelf's): the game being
  // played is left only for a file that was taken. Resolves with the game's
  // files (name -> bytes, as the chosen files are given to start), the
  // title and author on its card, its cover (PNG bytes, or null) and the
  // folder of its saves.
  async function readGameFile(bytes, label, reader) {
    let m = reader;
    try {
      m = m || await window.createVeldrask(programOptions({ noInitialRun: true, veldraskPage: {}, print: () => {}, printErr: () => {} }));
    } catch (e) {
      throw new GameFileRefused(label + ': could not be read, the program did not start (' + e + ')');
    }
    const name = new TextEncoder().encode(label + '\0');
    const why = withBytes(m, bytes, (at, n) => withBytes(m, name, (l) => m.UTF8ToString(m._vk_open_game_file(at, n, l))));
    if (why === null) throw new GameFileRefused(label + ': too large for the page\'s memory');
    if (why) throw new GameFileRefused(why);
    const files = new Map();
    for (const entry of m.FS.readdir('/game')) {
      if (entry !== '.' && entry !== '..') files.set(entry, m.FS.readFile('/game/' + entry));
    }
    const cover = m._vk_game_file_cover(), coverSize = m._vk_game_file_cover_size() >>> 0;
    return {
      files, title: m.UTF8ToString(m._vk_game_file_title()), author: m.UTF8ToString(m._vk_game_file_author()),
      cover: coverSize ? m.HEAPU8.slice(cover, cover + coverSize) : null, folder: m.UTF8ToString(m._vk_game_save_folder()),
    };
  }

  // Plays the game file whose bytes read() gives, and keeps it on the shelf
  // unless it came from there; a file refused, or one that cannot be had,
  // is said in the status line as other load errors are, and nothing else
  // changes.
  async function openGameFile(read, label, ignored, fromShelf) {
    setStatus('Reading ' + label + '\u2026');
    let game, bytes;
    try {
      bytes = await read();
      game = await readGameFile(bytes, label);
    } catch (e) {
      const why = e instanceof GameFileRefused ? e.message : label + ': could not be read (' + e + ')';
      setStatus(why + (run && !run.stopped ? '; the game goes on.' : ''));
      return;
    }
    start(game.files, game.title || label, game.title);
    if (ignored.length) $('files').textContent += ' Not used: ' + ignored.join(', ') + '.';
    if (shelf && !fromShelf) shelf.keep(bytes, label, game);
  }

  // index.html?game=URL: the game file at URL, of this site or of one that
  // lets other sites read it. The address is the visitor's to give, so it
  // is taken as an address and nothing else: only http and https, fetched
  // without this site's cookies elsewhere (fetch's own rule), and named on
  // the page through textContent alone.
  function openGameAt(given) {
    let url = null;
    try {
      url = new URL(given, window.location.href);
    } catch (e) {
      // not an address: said below
    }
    if (!url || (url.protocol !== 'http:' && url.protocol !== 'https:')) {
      setStatus('?game= names no web address of a game file: ' + given);
      return Promise.resolve();
    }
    const last = url.pathname.split('/').pop();
    let label = last || url.host;
    try {
      label = decodeURIComponent(label);
    } catch (e) {
      // as the address spells it
    }
    return openGameFile(() => bytesAt(url, label), label, []);
  }

  function folderLabel(fileList) {
    const first = fileList[0];
    const path = first && first.webkitRelativePath;
    return path && path.includes('/') ? 'the game in ' + path.split('/')[0] : 'the chosen game';
  }

  // A dropped folder arrives as a directory entry; its files are read one
  // level deep. Dropped files arrive as they are.
  async function filesFromDrop(dt) {
    const entries = [];
    for (const item of dt.items || []) {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry) entries.push(entry);
    }
    const dirs = entries.filter((e) => e.isDirectory);
    if (dirs.length === 0) return { files: Array.from(dt.files), label: 'the dropped game' };
    const files = [];
    for (const dir of dirs) {
      const reader = dir.createReader();
      for (;;) {
        const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
        if (batch.length === 0) break;
        for (const e of batch)
          if (e.isFile) files.push(await new Promise((ok, fail) => e.file(ok, fail)));
      }
    }
    return { files, label: 'the game in ' + dirs[0].name };
  }

  async function fetchDemo() {
    const files = new Map();
    await Promise.all(ALL_FILES.map(async (name) => {
      try {
        const response = await fetch('game/' + name);
        if (response.ok) files.set(name, new Uint8Array(await response.arrayBuffer()));
      } catch (e) {
        // a file that cannot be fetched is a missing file; the game says so
      }
    }));
    return files;
  }

  // ---- wiring -------------------------------------------------------------

  function wire() {
    window.addEventListener('keydown', onKeyDown);
    // Closing the tab cannot open the game's own exit confirmation, so the
    // browser's is asked for while a game is being played.
    window.addEventListener('beforeunload', (ev) => {
      if (run && !run.stopped && run.played) {
        ev.preventDefault();
        ev.returnValue = '';
      }
    });
    window.addEventListener('pointerdown', () => sound.unlock());
    window.addEventListener('pagehide', keepNow);
    window.addEventListener('error', (ev) => { if (run) crashed(run, ev.message); });
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    new ResizeObserver(layout).observe(stage);

    // Buttons give the keyboard back to the game at once, so that Space or
    // Enter meant for the game does not press them again.
    for (const b of document.querySelectorAll('button')) b.addEventListener('click', () => stage.focus());
    // A file chooser is a label around a hidden input, which the keyboard
    // would never reach: the label takes the focus and opens it.
    for (const label of document.querySelectorAll('label.button')) {
      label.tabIndex = 0;
      label.addEventListener('keydown', (ev) => {
        if (ev.key !== 'Enter' && ev.key !== ' ') return;
        ev.preventDefault();
        ev.stopPropagation();
        label.querySelector('input').click();
      });
    }
    const restart = () => { if (run) start(run.files, run.label, run.cardTitle); };
    // The autosave keeps the game, but a click is easily made by mistake.
    $('restart').addEventListener('click', () => {
      if (run && !run.stopped && run.played &&
          !window.confirm('Restart the game from its title? The game being played is left (LOAD GAME on the title brings back its autosave).')) return;
      restart();
    });
    $('play-again').addEventListener('click', restart);
    if (window.VeldraskTouch) touch = window.VeldraskTouch.attach({ giveKey, stage });
    $('export-save').addEventListener('click', exportSave);
    $('import-save').addEventListener('change', (ev) => {
      const file = ev.target.files[0];
      ev.target.value = '';
      if (file) importSave(file);
    });
    $('fullscreen').addEventListener('click', toggleFullscreen);
    $('download').addEventListener('click', downloadTranscript);
    loadReadAloud();
    showReadAloud();
    $('read-aloud').addEventListener('click', () => setReadAloud(!words.readAloud));
    loadSound();
    setSound(sound.on, sound.volume);
    $('sound').addEventListener('click', () => setSound(!sound.on, sound.volume));
    $('pick-files').addEventListener('change', (ev) => {
      const list = Array.from(ev.target.files);
      ev.target.value = '';
      if (list.length) readChosen(list, 'the chosen game');
    });
    $('pick-folder').addEventListener('change', (ev) => {
      const list = Array.from(ev.target.files);
      ev.target.value = '';
      if (list.length) readChosen(list, folderLabel(list));
    });

    const hint = $('drop-hint');
    // A released game's page plays its own game only.
    if (RELEASE) {
      layout();
      return;
    }
    document.addEventListener('dragover', (ev) => { ev.preventDefault(); hint.hidden = false; });
    document.addEventListener('dragleave', (ev) => { if (!ev.relatedTarget) hint.hidden = true; });
    document.addEventListener('drop', async (ev) => {
      ev.preventDefault();
      hint.hidden = true;
      const { files, label } = await filesFromDrop(ev.dataTransfer);
      if (files.length) readChosen(files, label);
    });
    layout();
  }

  // For the browser test and for the curious: what the page shows.
  window.veldrask = {
    status: () => $('status').textContent,
    console: () => consoleText,
    runs: () => runs,
    // The program is blocked in read_key with no key queued.
    waiting: () => !!(run && !run.stopped && run.keyWaiter && run.keys.length === 0),
    tones: () => ({ recent: sound.recent.slice(), started: sound.started, wave: sound.osc ? sound.osc.type : null }),
    sound: () => ({ on: sound.on, volume: sound.volume }),
    // Starts the given game files (name -> bytes) afresh: the studio does
    // this after each build.
    play: (files, label) => start(new Map(Object.entries(files)), label || 'the game'),
    // Puts new files of the game (as play takes them) in place of those
    // being played, in the running program: resolves with 'kept' (the
    // player's place kept), 'title' (the place does not fit the new game,
    // which starts from its title), 'on_title' (the title was showing and
    // now shows the new game's), 'failed' (the files could not be read; the
    // game goes on as it was) or 'restarted' (no game was running to take
    // them: it starts afresh).
    reload: (files) => reload(new Map(Object.entries(files))),
    ended: () => (run ? run.ended : null),
    // fn(gameId, event, a, b, c, d) hears the story of every run started
    // from now on (src/game/web/front_end.cpp numbers the events); null stops.
    listen: (fn) => { storyListener = fn; },
    // The 768 DAC components (6-bit) of the last frame shown; null before one.
    dac: () => (run && run.frame && run.module.HEAPU8
      ? Array.from(run.module.HEAPU8.subarray(run.frame.dac, run.frame.dac + 768)) : null),
    // Every save so far is in IndexedDB.
    savesKept: () => !!(run && run.savesMounted && !run.syncing && run.synced > 0),
    imported: () => imported,
    imports: () => imports,  // how many have said what became of them
    transcript: () => words.lines.join('\n') + (words.lines.length ? '\n' : ''),
    live: () => Array.from($('live').childNodes, (p) => p.textContent),
    spoken: () => words.spoken.slice(),
    // The screen as the program last showed it: 64,000 palette indices, the
    // 768 DAC components and the video mode.
    screen() {
      if (!run || !run.frame || !run.module.HEAPU8) return null;
      const heap = run.module.HEAPU8, f = run.frame;
      return {
        mode: f.mode,
        pixels: Array.from(heap.subarray(f.pixels, f.pixels + 64000)),
        dac: Array.from(heap.subarray(f.dac, f.dac + 768)),
      };
    },
  };

  window.veldraskPageFailed = function () {
    setStatus('The program (veldrask.js) could not be loaded from the server.');
  };

  // The shelf of games (shelf.js), on the page of its own; none inside
  // the studio.
  let shelf = null;
  function attachShelf() {
    if (!window.VeldraskShelf || !$('shelf')) return;
    shelf = window.VeldraskShelf.attach({
      SAVE_PLACE,
      readGameFile,
      demoFiles: fetchDemo,
      playDemo: async () => start(await fetchDemo(), 'the demo game'),
      playGameFile: (bytes, label) => openGameFile(() => bytes, label, [], true),
      // The file system whose SAVE_PLACE the run being played copies to
      // IndexedDB, if it does.
      runSaves: () => (run && run.savesMounted ? run.module.FS : null),
    });
  }

  window.veldraskPageStart = async function () {
    wire();
    // Inside the studio the game comes from its builds, not from the server.
    if (EMBEDDED) {
      // The studio's builds are the pane's only game.
      for (const id of ['pick-files', 'pick-folder']) $(id).parentElement.hidden = true;
      setStatus('Waiting for the first build\u2026');
      return;
    }
    if (RELEASE) {
      for (const id of ['pick-files', 'pick-folder']) $(id).parentElement.hidden = true;
      $('other-games').hidden = true;
      const url = new URL(RELEASE.file, window.location.href);
      await openGameFile(async () => (RELEASE.game ? fromBase64(RELEASE.game) : bytesAt(url, RELEASE.file)),
        RELEASE.file, []);
      return;
    }
    attachShelf();
    const given = new URLSearchParams(window.location.search).get('game');
    if (given !== null) {
      await openGameAt(given);
      return;
    }
    setStatus('Loading the game\u2026');
    start(await fetchDemo(), 'the demo game');
  };
})();
