// The studio's side of the WebAssembly kit: a project (its source text and
// its pictures, as bytes by path) goes into the module's in-memory file
// system, the kit builds it there, and the nine game files and the kit's
// messages come back. Loaded by the page and, under Node.js, by the tests.
(function (root) {
  'use strict';

  // The game folder's files as the engine names them (contracts.js, which
  // the page loads first and the tests put in place before they load this).
  const CONTRACTS = globalThis.VeldraskContracts;
  const GAME_FILES = CONTRACTS.GAME_FILES;
  // What a build writes: the nine files, GAME.TXT for a game with words of
  // its own, the card and the cover, as the desktop kit writes them.
  const BUILT_FILES = GAME_FILES.concat(CONTRACTS.OPTIONAL_FILES, CONTRACTS.CARD_FILES);
  const PROJECT = '/project';
  const OUT = '/out';
  const SOURCE_MAP = 'game.vsm';

  function removeTree(FS, dir) {
    if (!FS.analyzePath(dir).exists) return;
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const p = dir + '/' + name;
      if (FS.isDir(FS.stat(p).mode)) removeTree(FS, p);
      else FS.unlink(p);
    }
    FS.rmdir(dir);
  }

  function writeFile(FS, path, data) {
    const parts = path.split('/').filter(Boolean);
    let dir = '';
    for (const part of parts.slice(0, -1)) {
      dir += '/' + part;
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    FS.writeFile(path, data);
  }

  // What each module's PROJECT holds from the builds before, by path. A
  // build writes only what changed since and removes what the author has
  // removed, so that a picture taken out of the project is not found in what
  // an earlier build left (writing every picture again took a fifth of a
  // build of the demo).
  const written = new WeakMap();

  // Far deeper and longer than any project's pictures need, so that a
  // crafted project cannot make each build walk a tree of a thousand folders.
  const MAX_NAME_DEPTH = 8;
  const MAX_NAME_LENGTH = 240;

  // Why a project's file names cannot all be files of one folder, or null:
  // { name, kind } where kind is 'leaves' for a name that leaves the project,
  // 'folder' for a name that another one needs as its folder, and 'odd' for
  // one that is no plain path (empty, with empty or '.' parts, too deep or
  // too long).
  function nameProblem(names) {
    const all = new Set(names);
    for (const name of names) {
      if (name.startsWith('/') || name.includes('\\') || name.split('/').includes('..')) return { name, kind: 'leaves' };
      const parts = name.split('/');
      if (parts.some((p) => p === '' || p === '.') || parts.length > MAX_NAME_DEPTH + 1 ||
          name.length > MAX_NAME_LENGTH) return { name, kind: 'odd' };
      for (let i = 1; i < parts.length; i++) {
        const folder = parts.slice(0, i).join('/');
        if (all.has(folder)) return { name: folder, kind: 'folder' };
      }
    }
    return null;
  }

  // files: { 'game.vgs': string, 'art/cell.png': Uint8Array, ... }
  // Returns { ok, messages, files: { 'GAME.DAT': Uint8Array, ... } }.
  function build(kit, files, source) {
    const FS = kit.FS;
    source = source || 'game.vgs';
    const problem = nameProblem(Object.keys(files));
    if (problem) {
      const why = { leaves: ' leaves the project', folder: ' is also the folder of other files',
        odd: ' is not a plain file name (no empty parts, at most ' + MAX_NAME_DEPTH + ' folders deep and ' +
          MAX_NAME_LENGTH + ' characters)' }[problem.kind];
      return { ok: false, messages: 'studio: the file name ' +
        (problem.kind === 'odd' ? JSON.stringify(problem.name) : problem.name) + why + '\n', files: {} };
    }
    FS.chdir('/');  // the output of the last build is removed next
    removeTree(FS, OUT);
    let kept = written.get(kit);
    if (!kept || !FS.analyzePath(PROJECT).exists) {
      removeTree(FS, PROJECT);
      FS.mkdir(PROJECT);
      kept = new Map();
      written.set(kit, kept);
    }
    for (const name of Array.from(kept.keys())) {
      if (name in files) continue;
      FS.unlink(PROJECT + '/' + name);
      kept.delete(name);
    }
    for (const [name, data] of Object.entries(files)) {
      if (kept.get(name) === data) continue;
      writeFile(FS, PROJECT + '/' + name, data);
      kept.set(name, data);
    }
    // Relative names, as an author types them on the desktop: the messages
    // then read "game.vgs:12:5: ..." in both.
    FS.chdir(PROJECT);
    const status = kit.ccall('kit_build', 'number', ['string', 'string'], [source, OUT]);
    const messages = kit.UTF8ToString(kit.ccall('kit_messages', 'number', [], []));
    const out = {};
    if (status === 0) {
      for (const name of BUILT_FILES) {
        if (FS.analyzePath(OUT + '/' + name).exists) out[name] = FS.readFile(OUT + '/' + name);
      }
    }
    // The source map: where in the source each command and statement of
    // GAME.DAT came from, for the map's names and the coverage marks.
    const map = OUT + '/' + SOURCE_MAP;
    const sourceMap = status === 0 && FS.analyzePath(map).exists ? FS.readFile(map, { encoding: 'utf8' }) : '';
    return { ok: status === 0, messages, files: out, sourceMap };
  }

  // "game.vgs:12:5: error: ..." lines as records, for marking the editor.
  function parseMessages(text) {
    const found = [];
    for (const line of text.split('\n')) {
      const m = /^(.*?):(\d+):(\d+): (error|warning|note): (.*)$/.exec(line);
      if (m) found.push({ file: m[1], line: +m[2], column: +m[3], severity: m[4], message: m[5] });
      else if (line.trim()) found.push({ file: '', line: 0, column: 0, severity: 'error', message: line });
    }
    return found;
  }

  // ---- the map, the coverage marks and the palettes -------------------------
  // Each works in a folder of its own, so that a build in between (which
  // empties /out) cannot take its files away.

  function freshFolder(FS, dir) {
    FS.chdir('/');
    removeTree(FS, dir);
    FS.mkdir(dir);
  }

  function call(kit, name, args) {
    const status = kit.ccall(name, 'number', args.map(() => 'string'), args);
    return {
      ok: status === 0,
      messages: kit.UTF8ToString(kit.ccall('kit_messages', 'number', [], [])),
      output: kit.UTF8ToString(kit.ccall('kit_output', 'number', [], [])),
    };
  }

  // The built game's files as one game file, NAME.veldrask, packed as
  // `veldrask-kit pack` packs their folder. Returns { ok, bytes, messages }.
  function gameFile(kit, files) {
    const FS = kit.FS, dir = '/pack', file = '/pack.veldrask';
    freshFolder(FS, dir);
    for (const [name, data] of Object.entries(files)) FS.writeFile(dir + '/' + name, data);
    const r = call(kit, 'kit_pack', [dir, file]);
    const bytes = r.ok ? FS.readFile(file) : null;
    if (r.ok) FS.unlink(file);
    removeTree(FS, dir);
    return { ok: r.ok, messages: r.messages, bytes };
  }

  // The DOT text of `veldrask-kit map` for built game files and their
  // source map, and the same graph with the screens' pictures. Returns
  // { ok, dot, pictured, images: [{ name, width, height, bytes }], messages }.
  function worldMap(kit, files, sourceMap) {
    const FS = kit.FS, dir = '/map', pictures = '/map-pictures';
    freshFolder(FS, dir);
    freshFolder(FS, pictures);
    for (const [name, data] of Object.entries(files)) FS.writeFile(dir + '/' + name, data);
    if (sourceMap) FS.writeFile(dir + '/' + SOURCE_MAP, sourceMap);
    const r = call(kit, 'kit_map', [dir, dir + '/map.dot', pictures + '/map.dot']);
    if (!r.ok) return { ok: false, messages: r.messages, dot: '', pictured: '', images: [] };
    const images = r.output.split('\n').filter(Boolean).map((line) => {
      const [name, width, height] = line.split(' ');
      return { name, width: Number(width), height: Number(height), bytes: FS.readFile(pictures + '/' + name) };
    });
    return { ok: true, messages: r.messages, dot: FS.readFile(dir + '/map.dot', { encoding: 'utf8' }),
      pictured: FS.readFile(pictures + '/map.dot', { encoding: 'utf8' }), images };
  }

  // The page of `veldrask-kit index` for built game files and their source
  // map, the source named as the editor's messages name it. Returns
  // { ok, html, messages }.
  function worldIndex(kit, files, sourceMap) {
    const FS = kit.FS, dir = '/index';
    freshFolder(FS, dir);
    for (const [name, data] of Object.entries(files)) FS.writeFile(dir + '/' + name, data);
    if (sourceMap) FS.writeFile(dir + '/' + SOURCE_MAP, sourceMap);
    const r = call(kit, 'kit_index', [dir, 'game.vgs', '/index.html']);
    const html = r.ok ? FS.readFile('/index.html', { encoding: 'utf8' }) : '';
    if (r.ok) FS.unlink('/index.html');
    return { ok: r.ok, messages: r.messages, html };
  }

  // The screens' pictures and their objects', with where the source gives
  // each, read from the source text as the build reads it. Returns
  // { ok, rooms, messages }: rooms as kit_rooms describes it.
  function rooms(kit, text) {
    const FS = kit.FS, dir = '/rooms';
    freshFolder(FS, dir);
    FS.writeFile(dir + '/game.vgs', text);
    const r = call(kit, 'kit_rooms', [dir + '/game.vgs']);
    return { ok: r.ok, messages: r.messages, rooms: r.ok ? JSON.parse(r.output) : null };
  }

  // What a game ran (a command, a procedure, an answer picked), counted by
  // the kit into the coverage record of the game with that id, as
  // veldrask-replay --coverage counts it.
  const count = (kit, what, game, numbers) =>
    kit.ccall('kit_count_' + what, null, ['string'].concat(numbers.map(() => 'number')), [game].concat(numbers));
  const countCommand = (kit, game, object, command) => count(kit, 'command', game, [object, command]);
  const countProcedure = (kit, game, object, at, slot, held) => count(kit, 'procedure', game, [object, at, slot, held]);
  const countAnswer = (kit, game, object, block, answer) => count(kit, 'answer', game, [object, block, answer]);

  // The source lines that the coverage record of a game says ran, by the
  // source map of a build. Returns { ok, lines, messages }.
  function linesRun(kit, sourceMap, game) {
    const FS = kit.FS, dir = '/coverage';
    freshFolder(FS, dir);
    FS.writeFile(dir + '/' + SOURCE_MAP, sourceMap);
    const r = call(kit, 'kit_lines_run', [dir + '/' + SOURCE_MAP, game]);
    return { ok: r.ok, messages: r.messages, lines: r.output.split('\n').filter(Boolean).map(Number) };
  }

  // A PNG's own palette. Returns { ok, entries, colours: [[r, g, b] x 256], messages }.
  function pngPalette(kit, bytes, name) {
    const FS = kit.FS, dir = '/palette';
    freshFolder(FS, dir);
    const file = dir + '/' + (name || 'picture.png').split('/').pop();
    FS.writeFile(file, bytes);
    const r = call(kit, 'kit_png_palette', [file]);
    const lines = r.output.split('\n').filter(Boolean);
    return {
      ok: r.ok, messages: r.messages,
      entries: r.ok ? Number(lines[0]) : 0,
      colours: r.ok ? lines.slice(1).map((l) => l.split(' ').map(Number)) : [],
    };
  }

  const api = { GAME_FILES, BUILT_FILES, MAX_NAME_DEPTH, MAX_NAME_LENGTH, nameProblem, build, parseMessages, gameFile, worldMap, worldIndex, rooms,
    countCommand, countProcedure, countAnswer, linesRun, pngPalette };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.StudioKit = api;
})(this);
