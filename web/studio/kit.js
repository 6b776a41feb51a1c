// The studio's side of the WebAssembly kit: a project (its source text and
// its pictures, as bytes by path) goes into the module's in-memory file
// system, the kit builds it there, and the nine game files and the kit's
// messages come back. Loaded by the page and, under Node.js, by the tests.
(function (root) {
  'use strict';

  const GAME_FILES = ['GAME.DAT', 'CHAR.DAT', 'begin.gfx', 'END.gfx',
    'end1.gfx', 'end2.gfx', 'end3.gfx', 'end4.gfx', 'end5.gfx'];
  const PROJECT = '/project';
  const OUT = '/out';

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

  // Each build starts from an empty tree, so that a picture the author has
  // removed is not found in what an earlier build left.
  // files: { 'game.vgs': string, 'art/cell.png': Uint8Array, ... }
  // Returns { ok, messages, files: { 'GAME.DAT': Uint8Array, ... } }.
  function build(kit, files, source) {
    const FS = kit.FS;
    source = source || 'game.vgs';
    FS.chdir('/');  // the folder of the last build is removed next
    removeTree(FS, PROJECT);
    removeTree(FS, OUT);
    FS.mkdir(PROJECT);
    for (const [name, data] of Object.entries(files)) {
      if (name.startsWith('/') || name.split('/').includes('..')) {
        return { ok: false, messages: 'studio: the file name ' + name + ' leaves the project\n', files: {} };
      }
      writeFile(FS, PROJECT + '/' + name, data);
    }
    // Relative names, as an author types them on the desktop: the messages
    // then read "game.vgs:12:5: ..." in both.
    FS.chdir(PROJECT);
    const status = kit.ccall('kit_build', 'number', ['string', 'string'], [source, OUT]);
    const messages = kit.UTF8ToString(kit.ccall('kit_messages', 'number', [], []));
    const out = {};
    if (status === 0) {
      for (const name of GAME_FILES) {
        if (FS.analyzePath(OUT + '/' + name).exists) out[name] = FS.readFile(OUT + '/' + name);
      }
    }
    return { ok: status === 0, messages, files: out };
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

  const api = { GAME_FILES, build, parseMessages };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.StudioKit = api;
})(this);
