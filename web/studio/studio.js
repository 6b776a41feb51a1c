// The studio: the source in an editor, built by the WebAssembly kit a moment
// after each change, the kit's messages marked where they point, and the
// game pane restarted with every build that succeeds.
import { EditorView, basicSetup } from 'codemirror';
import { EditorState } from '@codemirror/state';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { vgsLanguage } from './language.js';
import { startProjects } from './projects.js';
import { setupPanes } from './panes.js';

// Short enough that the marks follow the typing (a build of the demo takes
// 20-60 ms here); keys closer together than this, a held key's repeats, are
// one build.
const BUILD_DELAY_MS = 30;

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
      EditorView.updateListener.of((u) => { if (u.docChanged) scheduleBuild(); }),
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

function showMessages(result) {
  const doc = view.state.doc;
  const found = window.StudioKit.parseMessages(result.messages);
  const marks = found.filter((m) => m.file === 'game.vgs' && m.line > 0).map((m) => {
    const from = position(doc, m.line, m.column);
    const to = Math.min(from + 1, doc.line(Math.min(m.line, doc.lines)).to);
    return { from, to: Math.max(to, from), severity: m.severity === 'note' ? 'info' : m.severity, message: m.message };
  });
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

function build() {
  timer = null;
  project['game.vgs'] = view.state.doc.toString();
  const started = performance.now();
  let result;
  try {
    result = window.StudioKit.build(kit, project);
  } catch (e) {
    // The module itself broke (out of memory, say): no later build can work.
    setStatus('The kit stopped (' + e + '); reload the page to go on');
    return;
  }
  const ms = performance.now() - started;
  lastBuildMs = ms;
  if (builds === 0) performance.mark('studio: first build done');
  builds++;
  lastMessages = result.messages;
  showMessages(result);
  if (result.ok) {
    lastOk = result.files;
    panes.built(result, view.state.doc);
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
  pending: () => timer !== null,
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
  const kitReady = (window.studioKitLoading || window.createVeldraskKit()).then((k) => {
    performance.mark('studio: kit ready');
    return k;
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
