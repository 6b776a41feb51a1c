// The WebAssembly kit against the desktop one, under Node.js: the demo built
// by both must be the same bytes, and a broken source must get the same
// messages.
//
//   node tests/e2e/studio/kit-test.js BUILD
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '../../..');
const build = path.resolve(process.argv[2] || 'build');
// kit.js takes the game's file names from contracts.js, as the page loads it first.
require(path.join(build, 'web-obj/contracts.js'));
const studioKit = require(path.join(root, 'web/studio/kit.js'));
const createKit = require(path.join(build, 'web-obj/veldrask-kit.js'));
const nativeKit = path.join(build, 'bin/veldrask-kit');
const demo = path.join(root, 'games/demo');

let failed = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || detail === undefined ? '' : ': ' + detail));
  if (!ok) failed++;
}

// The demo's source and pictures as the studio holds them: by path.
function projectOf(dir) {
  const files = { 'game.vgs': fs.readFileSync(path.join(dir, 'game.vgs'), 'utf8') };
  for (const name of fs.readdirSync(path.join(dir, 'art'))) {
    files['art/' + name] = new Uint8Array(fs.readFileSync(path.join(dir, 'art', name)));
  }
  return files;
}

// The desktop kit on the same files, from a scratch folder, with the same
// relative names.
function buildNative(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'studio-kit-'));
  try {
    for (const [name, data] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
      fs.writeFileSync(path.join(dir, name), data);
    }
    const run = spawnSync(nativeKit, ['build', 'game.vgs', '-o', 'out'], { cwd: dir, encoding: 'utf8' });
    const out = {};
    let gameFile = null;
    if (run.status === 0) {
      for (const name of studioKit.BUILT_FILES) {
        const file = path.join(dir, 'out', name);
        if (fs.existsSync(file)) out[name] = fs.readFileSync(file);
      }
      if (spawnSync(nativeKit, ['build', 'game.vgs', '-o', 'game.veldrask'], { cwd: dir }).status === 0)
        gameFile = fs.readFileSync(path.join(dir, 'game.veldrask'));
    }
    return { ok: run.status === 0, messages: run.stderr, files: out, gameFile };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

(async () => {
  // The bytes handed over: this Emscripten's loader would fetch() a file
  // path, which Node.js's fetch refuses.
  const kit = await createKit({ wasmBinary: fs.readFileSync(path.join(build, 'web-obj/veldrask-kit.wasm')) });
  const project = projectOf(demo);

  const web = studioKit.build(kit, project);
  const desk = buildNative(project);
  check(web.ok && desk.ok, 'both kits build the demo', web.messages + desk.messages);
  for (const name of studioKit.BUILT_FILES) {
    const a = web.files[name], b = desk.files[name];
    check(a && b && Buffer.compare(Buffer.from(a), b) === 0, name + ' is the same bytes',
      a && b ? a.length + ' against ' + b.length + ' bytes' : 'missing');
  }
  check(web.messages === desk.messages, 'the same messages on success', JSON.stringify([web.messages, desk.messages]));
  check(['game.iFiction', 'cover.png'].every((n) => web.files[n]), 'the card and the cover are built files',
    Object.keys(web.files).join(' '));
  const packed = studioKit.gameFile(kit, web.files);
  check(packed.ok && desk.gameFile && Buffer.compare(Buffer.from(packed.bytes), desk.gameFile) === 0,
    'the game file of the built files is the desktop build\'s, byte for byte',
    packed.messages + (packed.bytes && desk.gameFile ? packed.bytes.length + ' against ' + desk.gameFile.length : ''));

  // Mistakes the compiler finds at different stages: a token, a name, a
  // picture that cannot be read, and a picture that is not a PNG.
  const source = project['game.vgs'];
  const broken = [
    ['an unknown screen', source.replace('  screen cell\n', '  screen cellar\n')],
    ['an unterminated string', source.replace('verb read "READ"', 'verb read "READ')],
    ['a missing picture', source.replace('"art/hall.png"', '"art/hal.png"')],
    ['a picture that is not a PNG', source.replace('"art/hall.png"', '"art/palette.gpl"')],
  ];
  for (const [what, text] of broken) {
    check(text !== source, what + ': the fixture changes the source');
    const files = { ...project, 'game.vgs': text };
    const w = studioKit.build(kit, files), d = buildNative(files);
    const marked = studioKit.parseMessages(w.messages).filter(m => m.line > 0);
    check(!w.ok && !d.ok && marked.length > 0, what + ': both fail with a line and column', w.messages);
    check(w.messages === d.messages, what + ': the same messages', JSON.stringify([w.messages, d.messages]));
  }

  // A later build does not see what an earlier one was given.
  const withoutHall = { ...project };
  delete withoutHall['art/hall.png'];
  check(!studioKit.build(kit, withoutHall).ok, 'a picture removed from the project is gone for the next build');
  check(!studioKit.build(kit, { ...project, 'art/hall.png': project['art/palette.gpl'] }).ok,
    'a picture changed under its own name is read anew');
  check(studioKit.build(kit, project).ok, 'and the module builds again after a failure');
  check(!studioKit.build(kit, { 'game.vgs': '', '../x': new Uint8Array(1) }).ok, 'a file name leaving the project is refused');
  const clash = studioKit.build(kit, { ...project, 'art/hall.png/x': new Uint8Array(1) });
  check(!clash.ok && /also the folder/.test(clash.messages), 'a file name that is another one\'s folder is refused',
    clash.messages);
  // A project kept from before these were refused at import: each build says
  // why, and none throws.
  for (const odd of ['', 'art//hall2.png', './x.png', 'd/'.repeat(20) + 'x.png']) {
    const r = studioKit.build(kit, { ...project, [odd]: new Uint8Array(1) });
    check(!r.ok && r.messages.startsWith('studio: the file name ' + JSON.stringify(odd) + ' is not a plain file name'),
      'a file name that is no plain path (' + JSON.stringify(odd).slice(0, 20) + ') is refused', r.messages);
  }
  check(studioKit.build(kit, project).ok, 'and the next build works');

  // The map pane's DOT is `veldrask-kit map`'s, from the same code.
  const built = studioKit.build(kit, project);
  const web_map = studioKit.worldMap(kit, built.files, built.sourceMap);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'studio-map-'));
  try {
    const run = spawnSync(nativeKit, ['map', path.join(demo, 'game.vgs'), '-o', path.join(scratch, 'demo.dot')], { encoding: 'utf8' });
    const desk_map = run.status === 0 ? fs.readFileSync(path.join(scratch, 'demo.dot'), 'utf8') : null;
    check(web_map.ok && desk_map !== null && web_map.dot === desk_map, 'the map is the desktop kit\'s DOT, byte for byte',
      web_map.messages + run.stderr + ' (' + web_map.dot.length + ' against ' + (desk_map || '').length + ' characters)');
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  // The index pane's page is `veldrask-kit index`'s, from the same model.
  const web_index = studioKit.worldIndex(kit, built.files, built.sourceMap);
  const indexDir = fs.mkdtempSync(path.join(os.tmpdir(), 'studio-index-'));
  try {
    const run = spawnSync(nativeKit, ['index', 'game.vgs', '-o', path.join(indexDir, 'index.html')], { cwd: demo, encoding: 'utf8' });
    const desk_index = run.status === 0 ? fs.readFileSync(path.join(indexDir, 'index.html'), 'utf8') : null;
    check(web_index.ok && desk_index !== null && web_index.html === desk_index,
      'the index is the desktop kit\'s page, byte for byte',
      web_index.messages + run.stderr + ' (' + web_index.html.length + ' against ' + (desk_index || '').length + ' characters)');
  } finally {
    fs.rmSync(indexDir, { recursive: true, force: true });
  }
  // Coverage recorded with another build is refused, not marked on the
  // wrong lines.
  studioKit.countCommand(kit, '0123456789abcdef', 1, 0);
  const stale = studioKit.linesRun(kit, built.sourceMap, '0123456789abcdef');
  check(!stale.ok && stale.lines.length === 0 && /another GAME\.DAT/.test(stale.messages),
    'coverage of another build is refused', stale.messages);

  console.log(failed ? failed + ' failed' : 'all passed');
  process.exit(failed ? 1 : 0);
})();
