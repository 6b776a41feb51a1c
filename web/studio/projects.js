// The author's projects: kept in the browser's IndexedDB, several side by
// side, the one last opened opened again on the next visit. A project is its
// source, its pictures (bytes by path) and the game files of its last good
// build, so that an export after a reload still holds a playable game.
// Projects travel as zip files: the source and art at the top, the built
// game under built/.
import { zipSync, unzipSync, strToU8, strFromU8 } from 'fflate';

const DB_NAME = 'veldrask-studio';
const STORE = 'projects';
const LAST_KEY = 'veldrask-studio.last';
const UNSAVED_KEY = 'veldrask-studio.unsaved';
const BUILT = 'built/';
// Long enough that a burst of typing is one write, short enough that a tab
// closed straight after a change still has it.
const SAVE_DELAY_MS = 400;

// ---- the store ----------------------------------------------------------------

function done(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function openDatabase() {
  const request = indexedDB.open(DB_NAME, 1);
  request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
  return done(request);
}

function store(db, mode) { return db.transaction(STORE, mode).objectStore(STORE); }

// ---- zip files ------------------------------------------------------------------

function gameFileNames() { return window.StudioKit.BUILT_FILES; }

// The project's files as a zip: text as UTF-8, and the built game, when
// there is one, under built/.
export function projectZip(files, built) {
  const entries = {};
  for (const [name, data] of Object.entries(files)) entries[name] = typeof data === 'string' ? strToU8(data) : data;
  for (const [name, data] of Object.entries(built || {})) entries[BUILT + name] = data;
  return zipSync(entries, { level: 6 });
}

// The built game alone, in a folder of its own: unzipped, `veldrask` run in
// that folder plays it.
export function gameZip(folder, built) {
  const entries = {};
  for (const [name, data] of Object.entries(built)) entries[folder + '/' + name] = data;
  return zipSync(entries, { level: 6 });
}

// The largest file a project may hold: a picture of 320x200 is far below it.
const MAX_FILE_BYTES = 32 << 20;
// And the most all of them may hold, uncompressed: a zip of a few MB could
// otherwise inflate to gigabytes.
const MAX_PROJECT_BYTES = 64 << 20;

function namesError(names) {
  const p = window.StudioKit.nameProblem(names);
  if (!p) return null;
  if (p.kind === 'leaves') return 'it holds a file outside its own folder (' + p.name + ')';
  if (p.kind === 'folder') return 'it holds ' + p.name + ' both as a file and as a folder';
  return 'it holds a file name that is not a plain path (' + JSON.stringify(p.name) + '): no empty parts, at most ' +
    window.StudioKit.MAX_NAME_DEPTH + ' folders deep and ' + window.StudioKit.MAX_NAME_LENGTH + ' characters';
}

// A zip entry's name as a project keeps it: doubled slashes and '.' parts
// taken out, so that art//key.png and art/key.png are seen as the one file
// they would be on disk.
function plainName(name) { return name.split('/').filter((p) => p !== '' && p !== '.').join('/'); }

// A zip back into { files, built }, or { error } saying what is wrong with it.
// A zip of the project's folder (one folder at the top holding it all) is
// read as if it had been zipped from inside.
export function readProjectZip(bytes) {
  // Only what a project can hold is inflated, nothing larger than a
  // project's file can be, and nothing past the project's whole size; the
  // sizes are the zip's own, and the inflater writes no more than they say.
  const wanted = (n) => !n.endsWith('/') && !n.startsWith('__MACOSX/') && !n.split('/').pop().startsWith('.');
  let entries, tooLarge = null, total = 0, twice = null;
  const seen = new Map();  // plain name -> the entry's own
  try {
    entries = unzipSync(bytes, {
      filter(file) {
        if (!wanted(file.name)) return false;
        const plain = plainName(file.name);
        if (seen.has(plain)) twice = twice || [seen.get(plain), file.name];
        seen.set(plain, file.name);
        if (file.originalSize > MAX_FILE_BYTES) tooLarge = tooLarge || file.name;
        total += file.originalSize;
        return file.originalSize <= MAX_FILE_BYTES && total <= MAX_PROJECT_BYTES;
      },
    });
  } catch (e) {
    return { error: 'it is not a zip file that can be read (' + (e.message || e) + ')' };
  }
  if (tooLarge) return { error: 'it holds a file larger than ' + (MAX_FILE_BYTES >> 20) + ' MB (' + tooLarge + ')' };
  if (total > MAX_PROJECT_BYTES) {
    return { error: 'its files come to more than ' + (MAX_PROJECT_BYTES >> 20) + ' MB uncompressed' };
  }
  if (twice) {
    return { error: twice[0] === twice[1] ? 'it holds ' + twice[0] + ' twice'
      : 'it holds ' + twice[0] + ' and ' + twice[1] + ', which are the same file' };
  }
  entries = Object.fromEntries(Object.entries(entries).map(([n, d]) => [plainName(n), d]));
  let names = Object.keys(entries);
  const isSource = (n) => !n.includes('/') && n.toLowerCase().endsWith('.vgs');
  if (!names.some(isSource)) {
    const tops = new Set(names.map((n) => n.split('/')[0]));
    if (tops.size === 1 && names.every((n) => n.includes('/'))) {
      const top = [...tops][0] + '/';
      entries = Object.fromEntries(names.map((n) => [n.slice(top.length), entries[n]]));
      names = Object.keys(entries);
    }
  }
  const bad = namesError(names);
  if (bad) return { error: bad };
  const sources = names.filter(isSource);
  if (sources.length === 0) return { error: 'it holds no game source (no .vgs file at its top)' };
  let source = sources.find((n) => n === 'game.vgs');
  if (!source) {
    if (sources.length > 1) return { error: 'it holds several .vgs files and none of them is game.vgs' };
    source = sources[0];
  }
  const files = {}, built = {};
  for (const name of names) {
    const rest = name.startsWith(BUILT) ? name.slice(BUILT.length) : null;
    // A file stored without compression is a view into the whole zip, which
    // IndexedDB would keep once per file: each gets bytes of its own.
    if (rest !== null && gameFileNames().includes(rest)) built[rest] = entries[name].slice();
    else if (name === source) files['game.vgs'] = strFromU8(entries[name]);
    else if (!isSource(name)) files[name] = entries[name].slice();
  }
  const clash = namesError(Object.keys(files));  // the source's new name among them
  if (clash) return { error: clash };
  return { files, built };
}

// ---- the project list -------------------------------------------------------------

// A version 4 UUID, in capitals as the kit writes them. getRandomValues,
// unlike randomUUID, is there on a page served over plain http too.
export function newIfid() {
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const hex = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('').toUpperCase();
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join('-');
}

// Every new game is a game of its own, so the starter's ifid (which its
// players' saves would be filed under) is not handed on to it.
function withOwnIfid(source) { return source.replace(/^ifid "[^"]*"/m, 'ifid "' + newIfid() + '"'); }

function newId() { return Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 8); }

// A file name made of the project's name: letters, digits, - and _.
export function slug(name) { return (name.trim().replace(/[^A-Za-z0-9_-]+/g, '-').replace(/^-+|-+$/g, '') || 'game').toLowerCase(); }

async function fetchZip(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status);
  const read = readProjectZip(new Uint8Array(await response.arrayBuffer()));
  if (read.error) throw new Error(url + ': ' + read.error);
  return read;
}

function download(bytes, fileName) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// studio: { files() (the project as edited now), built() (the game files of
// the last good build, or null), open(files, built) (puts a project into the
// editor and builds it), status(text) }.
export function startProjects(studio) {
  const $ = (id) => document.getElementById(id);
  let db = null;
  let current = null;  // { id, name }
  let timer = null;
  let saving = Promise.resolve();
  let saves = 0;

  function remember(id) { try { localStorage.setItem(LAST_KEY, id); } catch (e) { /* private mode: not kept */ } }
  function remembered() { try { return localStorage.getItem(LAST_KEY); } catch (e) { return null; } }

  // A page that goes away does not wait for IndexedDB, so the source typed
  // since the last save is also kept where it can be written at once; the
  // next visit takes it when it is newer than the project's last save.
  function keepUnsaved() {
    try {
      localStorage.setItem(UNSAVED_KEY, JSON.stringify({ id: current.id, changed: Date.now(), source: studio.files()['game.vgs'] }));
    } catch (e) { /* too big or not allowed: the save begun below may still land */ }
  }
  function takeUnsaved(record) {
    try {
      const unsaved = JSON.parse(localStorage.getItem(UNSAVED_KEY) || 'null');
      localStorage.removeItem(UNSAVED_KEY);
      if (unsaved && unsaved.id === record.id && unsaved.changed > record.changed && typeof unsaved.source === 'string') {
        record.files['game.vgs'] = unsaved.source;
        return true;
      }
    } catch (e) { /* nothing kept */ }
    return false;
  }

  async function list() {
    const all = await done(store(db, 'readonly').getAll());
    return all.map((p) => ({ id: p.id, name: p.name, changed: p.changed })).sort((a, b) => a.name.localeCompare(b.name));
  }

  async function showList() {
    const select = $('project-list');
    const all = await list();
    select.textContent = '';
    for (const p of all) {
      const option = document.createElement('option');
      option.value = p.id;
      option.textContent = p.name;
      option.selected = current && p.id === current.id;
      select.appendChild(option);
    }
    $('project-name').value = current ? current.name : '';
  }

  function save() {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (!current) return saving;
    const record = { id: current.id, name: current.name, files: studio.files(), built: studio.built() || {}, changed: Date.now() };
    saving = saving.then(() => done(store(db, 'readwrite').put(record))).then(() => { saves++; })
      .catch((e) => studio.status('The project could not be saved: ' + e));
    return saving;
  }

  async function uniqueName(wanted) {
    const taken = new Set((await list()).map((p) => p.name));
    if (!taken.has(wanted)) return wanted;
    for (let n = 2; ; n++) if (!taken.has(wanted + ' ' + n)) return wanted + ' ' + n;
  }

  async function create(name, files, built) {
    await save();
    current = { id: newId(), name: await uniqueName(name) };
    remember(current.id);
    studio.open(files, built);
    // The list shows the project once it is written; the editor and the
    // game need not wait for that.
    save().then(showList);
  }

  async function open(id) {
    const record = await done(store(db, 'readonly').get(id));
    if (!record) return false;
    await save();
    current = { id: record.id, name: record.name };
    remember(current.id);
    const recovered = takeUnsaved(record);
    studio.open(record.files, record.built);
    if (recovered) await save();
    await showList();
    return true;
  }

  async function fromTemplate() {
    const { files } = await fetchZip('template.zip');
    files['game.vgs'] = withOwnIfid(files['game.vgs']);
    await create('New game', files, null);
  }

  async function fromDemo() {
    const { files } = await fetchZip('demo.zip');
    await create('The demo', files, null);
  }

  async function rename(name) {
    name = name.trim();
    if (!current || !name || name === current.name) return showList();
    current.name = await uniqueName(name);
    await save();
    await showList();
  }

  async function remove() {
    if (!current || !window.confirm('Delete the project "' + current.name + '" from this browser?')) return;
    const gone = current;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    current = null;
    await saving;
    await done(store(db, 'readwrite').delete(gone.id));
    const rest = await list();
    if (rest.length) await open(rest.sort((a, b) => b.changed - a.changed)[0].id);
    else await fromTemplate();
    studio.status('Deleted "' + gone.name + '"');
  }

  async function importZip(file) {
    const read = readProjectZip(new Uint8Array(await file.arrayBuffer()));
    if (read.error) {
      studio.status(file.name + ' was not imported: ' + read.error);
      return;
    }
    await create(file.name.replace(/\.zip$/i, '') || 'Imported game', read.files, read.built);
    studio.status('Imported ' + file.name);
  }

  function exportZip() {
    download(projectZip(studio.files(), studio.built()), slug(current.name) + '.zip');
    if (!studio.built()) studio.status('Exported the source only: it has not built yet');
  }

  function downloadGame() {
    const built = studio.built();
    if (!built) {
      studio.status('There is no game to download: the source has not built yet');
      return;
    }
    download(gameZip(slug(current.name), built), slug(current.name) + '-game.zip');
  }

  async function downloadGameFile() {
    const built = studio.built();
    if (!built) {
      studio.status('There is no game to download: the source has not built yet');
      return;
    }
    const packed = await studio.kit().gameFile(built);
    if (!packed.ok) {
      studio.status('The game file could not be made: ' + packed.messages.trim());
      return;
    }
    download(packed.bytes, slug(current.name) + '.veldrask');
  }

  // Each action reports its own failure in the status line rather than as an
  // error the author never sees.
  const guarded = (fn) => (...args) => Promise.resolve().then(() => fn(...args))
    .catch((e) => studio.status('That did not work: ' + (e.message || e)));

  function wire() {
    $('project-list').addEventListener('change', guarded((ev) => open(ev.target.value)));
    $('project-name').addEventListener('change', guarded((ev) => rename(ev.target.value)));
    $('project-new').addEventListener('click', guarded(fromTemplate));
    $('project-demo').addEventListener('click', guarded(fromDemo));
    $('project-delete').addEventListener('click', guarded(remove));
    $('project-export').addEventListener('click', guarded(exportZip));
    $('project-download').addEventListener('click', guarded(downloadGame));
    $('project-game-file').addEventListener('click', guarded(downloadGameFile));
    $('project-import').addEventListener('change', guarded(async (ev) => {
      const file = ev.target.files[0];
      ev.target.value = '';
      if (file) await importZip(file);
    }));
    window.addEventListener('pagehide', () => {
      if (timer === null) return;
      keepUnsaved();
      save();
    });
    document.addEventListener('visibilitychange', () => { if (document.hidden && timer !== null) save(); });
  }

  // Opens the project of the last visit, or the demo on the first one. The
  // store may be out of reach (a private window that refuses IndexedDB):
  // the studio then works on the demo without keeping it.
  async function start() {
    wire();
    try {
      db = await openDatabase();
    } catch (e) {
      studio.status('Projects cannot be kept in this browser (' + e + ')');
      const { files } = await fetchZip('demo.zip');
      studio.open(files, null);
      return;
    }
    const last = remembered();
    if (last && await open(last)) return;
    const known = await list();
    if (known.length) await open(known.sort((a, b) => b.changed - a.changed)[0].id);
    else await fromDemo();
  }

  return {
    start,
    // The editor or the pictures changed: saved a moment later.
    changed() {
      if (!db || !current) return;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(save, SAVE_DELAY_MS);
    },
    // For the tests: whether everything is written, and what is open.
    state: () => ({ current: current && { ...current }, pending: timer !== null, saves }),
    built: () => studio.built(),
    flush: () => save(),
  };
}
