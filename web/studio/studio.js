// The studio: the source in an editor, built by the WebAssembly kit (in a
// worker of its own) a moment after each change, the kit's messages marked
// where they point, and the game pane restarted with every build that
// succeeds.
import { EditorView, basicSetup } from 'codemirror';
import { EditorState, ChangeSet } from '@codemirror/state';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { vgsLanguage } from './language.js';
import { startProjects } from './projects.js';
import { setupPanes } from './panes.js';
import { startKit } from './kit-client.js';

// Short enough that the marks follow the typing (a build of the demo takes
// 20-60 ms here); keys closer together than this, a held key's repeats, are
// one build.
const BUILD_DELAY_MS = 30;

const kitWorker = startKit(window.studioKitWorker || new Worker('kit-worker.js'));

const $ = (id) => document.getElementById(id);
const project = {};  // path -> string (the source) or Uint8Array (art)
let kit = null;
let view = null;
let timer = null;
let builds = 0;
let lastOk = null;  // the game files of the last good build
let lastMessages = '';
let playing = null;  // the game files the pane was last started with
let restarts = 0;
let lastReload = null;  // what the game pane made of the last build it was handed
let lastBuildMs = 0;
let ready = false;  // the kit is loaded and the game pane can play
let projects = null;
let building = false;  // a build is with the kit
let again = false;     // the source changed while it was
let opened = 0;        // projects opened, so that a build of the one before is let go
let sinceBuild = null; // the edits made to the source since the build in hand took it
const buildTimes = []; // [started, finished] of the last builds, for the tests

function setStatus(text) { $('status').textContent = text; }

// The map, the lines run and the palette (panes.js).
const panes = setupPanes({ getKit: () => kit, getView: () => view, getProject: () => project });

// ---- the open project -------------------------------------------------------

function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      basicSetup,
      vgsLanguage,
      lintGutter(),
      panes.extensions,
      EditorView.updateListener.of((u) => {
        if (!u.docChanged) return;
        if (sinceBuild) sinceBuild = sinceBuild.compose(u.changes);
        scheduleBuild();
      }),
      EditorView.contentAttributes.of({ 'aria-label': 'The game\'s source' }),
    ],
  });
}

// Another project into the editor: its own undo history, and a build of
// its own before the game pane plays it. A project saved with a good build
// starts from that build even while its source does not build.
function openProject(files, built) {
  for (const name of Object.keys(project)) delete project[name];
  Object.assign(project, files);
  if (timer !== null) clearTimeout(timer);
  timer = null;
  opened++;
  sinceBuild = null;
  lastOk = built && Object.keys(built).length ? built : null;
  playing = null;
  const state = editorState(project['game.vgs'] || '');
  if (view) view.setState(state);
  else view = new EditorView({ state, parent: $('editor') });
  // The keyboard scrolls the source without the caret, as it can any pane.
  view.scrollDOM.tabIndex = 0;
  showPictures();
  performance.mark('studio: project open');
  if (ready) build();
}

function currentFiles() { return { ...project, 'game.vgs': view ? view.state.doc.toString() : project['game.vgs'] }; }

// Line and column of the kit (from 1) to a place in the document, kept
// inside it: a message may point past the end of a line the author has
// since shortened.
function position(doc, line, column) {
  if (line < 1) return 0;
  if (line > doc.lines) return doc.length;
  const l = doc.line(line);
  return Math.min(l.from + Math.max(column - 1, 0), l.to);
}

// doc: the text the build was made of; since: the edits made to it while
// the kit built it, which carry the marks to where those places are now.
function showMessages(result, doc, since) {
  const found = window.StudioKit.parseMessages(result.messages);
  const marks = found.filter((m) => m.file === 'game.vgs' && m.line > 0).map((m) => {
    const from = position(doc, m.line, m.column);
    const to = Math.max(Math.min(from + 1, doc.line(Math.min(m.line, doc.lines)).to), from);
    const severity = m.severity === 'note' ? 'info' : m.severity;
    return { from: since.mapPos(from, 1), to: since.mapPos(to, -1), severity, message: m.message };
  }).map((m) => ({ ...m, to: Math.max(m.to, m.from) }));
  view.dispatch(setDiagnostics(view.state, marks));
  const list = $('messages');
  list.textContent = '';
  for (const m of found) {
    const li = document.createElement('li');
    li.className = m.severity;
    li.textContent = (m.line ? m.file + ':' + m.line + ':' + m.column + ': ' : '') + m.message;
    if (m.line) li.addEventListener('click', () => {
      const at = position(view.state.doc, m.line, m.column);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    });
    list.appendChild(li);
  }
}

function sameFiles(a, b) {
  if (!a || !b) return false;
  return window.StudioKit.BUILT_FILES.every((n) => {
    const x = a[n], y = b[n];
    if (!x || !y) return x === y;
    return x.length === y.length && x.every((v, i) => v === y[i]);
  });
}

const RELOAD_SAYS = {
  kept: 'the game goes on where you were',
  carried: 'the game goes on where you were, its things carried over by their names',
  title: 'the change does not fit the place you were at: the game starts from its title',
  failed: 'the game could not read the new build and goes on as it was',
  on_title: 'the game shows its new title',
  restarted: 'the game starts afresh',
};

// The first build starts the pane's game; later ones go into the running
// game, which keeps the player's place when the change allows it.
function restartGame(files) {
  const pane = $('game').contentWindow;
  if (!pane || !pane.veldrask || !pane.veldrask.play) return false;
  const first = playing === null;
  playing = files;
  restarts++;
  if (first || !pane.veldrask.reload) {
    pane.veldrask.play(files, 'the game of the editor');
    return true;
  }
  const built = $('status').textContent;
  lastReload = null;
  pane.veldrask.reload(files).then((outcome) => {
    lastReload = outcome;
    // A later build has its own status by now.
    if (playing === files) setStatus(built + '; ' + (RELOAD_SAYS[outcome] || outcome));
  });
  return true;
}

// One build at a time: a change made while the kit builds is built once
// that build is in, as one.
function build() {
  timer = null;
  if (building) {
    again = true;
    return;
  }
  const doc = view.state.doc;
  project['game.vgs'] = doc.toString();
  const started = performance.now();
  const of = opened;
  building = true;
  again = false;
  sinceBuild = ChangeSet.empty(doc.length);
  kit.build(project).then((result) => {
    building = false;
    const ms = performance.now() - started;
    buildTimes.push([started, performance.now()]);
    if (buildTimes.length > 50) buildTimes.shift();
    if (of === opened) built(result, doc, sinceBuild, ms);
    if (again || of !== opened) build();
  }, (e) => {
    building = false;
    // The module itself broke (out of memory, say): no later build can work.
    setStatus('The kit stopped (' + e.message + '); reload the page to go on');
  });
}

function built(result, doc, since, ms) {
  lastBuildMs = ms;
  if (builds === 0) performance.mark('studio: first build done');
  builds++;
  lastMessages = result.messages;
  showMessages(result, doc, since);
  if (result.ok) {
    lastOk = result.files;
    panes.built(result, doc, since);
    setStatus('Built in ' + ms.toFixed(0) + ' ms');
    // A change to a comment or a blank line builds the same game: the
    // player keeps playing.
    if (!sameFiles(result.files, playing)) restartGame(result.files);
  } else {
    if (playing === null && lastOk) restartGame(lastOk);
    setStatus('Not built: ' + window.StudioKit.parseMessages(result.messages).length + ' message(s); the game plays the last good build');
  }
}

// ---- pictures ---------------------------------------------------------------

// A picture's name as the source gives it: under art/, no folders of its own.
function pictureName(fileName) {
  const base = fileName.split(/[\\/]/).pop().replace(/[^A-Za-z0-9_.-]/g, '_');
  return 'art/' + base;
}

function showPictures() {
  const list = $('pictures');
  list.textContent = '';
  for (const name of Object.keys(project).filter((n) => n.startsWith('art/')).sort()) {
    const li = document.createElement('li');
    const input = document.createElement('input');
    input.value = name;
    input.setAttribute('aria-label', 'Name of ' + name);
    // Renaming moves the bytes to the new name; the source is the author's
    // to change.
    input.addEventListener('change', () => {
      const to = input.value.startsWith('art/') ? pictureName(input.value) : pictureName('x/' + input.value);
      if (to !== name && !(to in project)) {
        project[to] = project[name];
        delete project[name];
        scheduleBuild();
      }
      showPictures();
    });
    li.appendChild(input);
    list.appendChild(li);
  }
}

async function addPictures(fileList) {
  let added = 0;
  for (const file of Array.from(fileList)) {
    if (!/\.png$/i.test(file.name)) continue;
    project[pictureName(file.name)] = new Uint8Array(await file.arrayBuffer());
    added++;
  }
  if (added) {
    showPictures();
    scheduleBuild();
  }
}

function wirePictures() {
  const pane = $('pictures-pane');
  $('add-pictures').addEventListener('change', (ev) => {
    addPictures(ev.target.files).finally(() => { ev.target.value = ''; });
  });
  pane.addEventListener('dragover', (ev) => { ev.preventDefault(); pane.classList.add('dropping'); });
  pane.addEventListener('dragleave', () => pane.classList.remove('dropping'));
  pane.addEventListener('drop', (ev) => {
    ev.preventDefault();
    pane.classList.remove('dropping');
    addPictures(ev.dataTransfer.files);
  });
  showPictures();
}

function scheduleBuild() {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(build, BUILD_DELAY_MS);
  if (projects) projects.changed();
}

// For the tests and for the curious: what the studio did.
window.studio = {
  builds: () => builds,
  restarts: () => restarts,
  lastReload: () => lastReload,
  lastBuildMs: () => lastBuildMs,
  messages: () => lastMessages,
  marks: () => Array.from(document.querySelectorAll('.cm-lintRange-error')).length,
  pending: () => timer !== null || building,
  buildTimes: () => buildTimes.slice(),
  source: () => view.state.doc.toString(),
  pictures: () => Object.keys(project).filter((n) => n.startsWith('art/')).sort(),
  // Selects the first TEXT of the source, for typing over it.
  select(text) {
    const at = view.state.doc.toString().indexOf(text);
    if (at < 0) return false;
    view.dispatch({ selection: { anchor: at, head: at + text.length }, scrollIntoView: true });
    view.focus();
    return true;
  },
};

async function main() {
  setStatus('Loading\u2026');
  wirePictures();
  projects = startProjects({
    files: currentFiles,
    built: () => lastOk,
    kit: () => kit,
    open: openProject,
    status: setStatus,
  });
  window.studioProjects = projects;
  const pane = $('game');
  const paneReady = new Promise((resolve) => {
    if (pane.contentWindow && pane.contentWindow.veldrask && pane.contentWindow.veldrask.play) resolve();
    else pane.addEventListener('load', resolve, { once: true });
  }).then(() => performance.mark('studio: game pane loaded'));
  const kitReady = kitWorker.ready().then(() => {
    performance.mark('studio: kit ready');
    return kitWorker;
  });
  try {
    const [k] = await Promise.all([kitReady, projects.start(), paneReady]);
    kit = k;
  } catch (e) {
    setStatus('The studio could not be loaded: ' + e);
    return;
  }
  ready = true;
  if (view) build();
}

main();
