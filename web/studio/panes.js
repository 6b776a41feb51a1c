// The studio's views beside the game: the map, the room view, the index of
// the world, the lines run and the palette, wired to the page and to the editor. studio.js calls built()
// after each good build and adds the editor extensions.
import { EditorView } from '@codemirror/view';
import { createMapPane } from './map.js';
import { createIndexPane } from './world.js';
import { createRoomPane } from './room.js';
import { createCoverage } from './coverage.js';
import { createPalette } from './palette.js';

const $ = (id) => document.getElementById(id);

// getKit, getView: the kit's worker (kit-client.js) and the editor, once
// there; getProject:
// the project's files by path.
export function setupPanes({ getKit, getView, getProject }) {
  const frame = $('game');
  const gamePage = () => (frame.contentWindow && frame.contentWindow.veldrask) || null;

  // Where the source defines a screen: its "screen NAME" at the start of a line.
  function showScreen(name) {
    const view = getView();
    if (!view) return;
    const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const m = new RegExp('^[ \\t]*screen[ \\t]+' + escaped + '\\b', 'm').exec(view.state.doc.toString());
    if (!m) return;
    const at = m.index + m[0].indexOf('screen');
    view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    view.focus();
  }

  // A line of the source, at its first letter.
  function showLine(number) {
    const view = getView();
    if (!view) return;
    const doc = view.state.doc;
    const line = doc.line(Math.max(1, Math.min(number, doc.lines)));
    const at = line.from + (line.text.length - line.text.trimStart().length);
    view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
    view.focus();
  }

  // A picture's "at X, Y" in the source made x, y: the kit gave the line and
  // column of its "at", or of its file name when it has none. The text there
  // is checked first, so that a stale place is never written over.
  function moveTo(p, x, y) {
    const view = getView();
    if (!view) return false;
    const doc = view.state.doc;
    const offset = (line, col) => (line >= 1 && line <= doc.lines ? doc.line(line).from + col - 1 : -1);
    const text = 'at ' + x + ', ' + y;
    let change = null;
    if (p.at_line > 0) {
      const from = offset(p.at_line, p.at_col);
      const m = from < 0 ? null : /^at\s+-?\d+\s*,\s*-?\d+/.exec(doc.sliceString(from, from + 40));
      if (m) change = { from, to: from + m[0].length, insert: text };
    } else {
      const from = offset(p.line, p.col);
      const m = from < 0 ? null : /^"(?:[^"\\\n]|\\.)*"/.exec(doc.sliceString(from, from + 300));
      if (m) change = { from: from + m[0].length, insert: ' ' + text };
    }
    if (!change) return false;
    view.dispatch({ changes: change });
    return true;
  }

  const room = createRoomPane({
    pane: $('room-pane'), chooser: $('room-screen'), canvas: $('room'), note: $('room-note'), getKit,
    getText: () => { const v = getView(); return v ? v.state.doc.toString() : ''; },
    getPictures: getProject,
    onMove: moveTo,
  });
  const map = createMapPane({ pane: $('map-pane'), target: $('map'), note: $('map-note'), getKit, onScreen: showScreen });
  const index = createIndexPane({ pane: $('index-pane'), target: $('world-index'), note: $('index-note'), getKit, onLine: showLine });
  const coverage = createCoverage({ getKit, getView, editor: $('editor'), toggle: $('show-coverage') });
  const palette = createPalette({
    pane: $('palette-pane'), chooser: $('palette-source'), swatches: $('swatches'), info: $('palette-info'),
    getKit, getPictures: getProject,
    getGame: () => { const g = gamePage(); return g && g.dac ? g.dac() : null; },
  });

  // A picture taken up in the picture list is the one whose palette is
  // shown, while the palette view is open.
  $('pictures').addEventListener('focusin', (ev) => {
    const name = ev.target && ev.target.value;
    if ($('palette-pane').open && name && name in getProject()) palette.choose(name);
  });

  // The game pane's page is loaded once; a listener set before a run
  // starts hears all of it.
  const listen = () => { const g = gamePage(); if (g && g.listen) g.listen(coverage.event); };
  frame.addEventListener('load', listen);
  listen();

  // For the tests and for the curious.
  window.studioPanes = {
    mapDraws: map.draws,
    indexDraws: index.draws,
    roomDraws: room.draws,
    roomPlaced: room.placed,
    linesRun: coverage.lines,
    coverageUpdates: coverage.updates,
    coverageMessages: coverage.messages,
    swatches: palette.swatches,
    colour: palette.colour,
    choosePalette: palette.choose,
    cursorLine: () => { const v = getView(); return v.state.doc.lineAt(v.state.selection.main.head).text; },
  };

  return {
    extensions: [
      coverage.extension,
      EditorView.updateListener.of((u) => { if (u.docChanged) coverage.edited(u.changes); }),
    ],
    // result: the kit's build; doc: the text it was built from; since: the
    // edits made to that text while it was built.
    built(result, doc, since) {
      coverage.built(result.sourceMap, doc, since);
      map.built(result.files, result.sourceMap);
      index.built(result.files, result.sourceMap);
      room.built();
    },
    clearCoverage: coverage.clear,
  };
}
