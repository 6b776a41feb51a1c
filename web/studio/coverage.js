// The coverage view: the source lines that ran in this session, marked in
// the editor. The game pane hands over what the story runs (commands,
// procedures, answers picked), with the id of the game that ran it; here it
// is counted as the replay's coverage record counts it, and the kit's own
// mapping (through the build's source map) turns the record into lines.
//
// A mark is a line decoration: it moves with the text as the author edits,
// and stays through rebuilds. Each build's source map is kept with the text
// it was built from and the edits since, so that events of a game built a
// few edits ago still land on the lines they came from.
import { ChangeSet, MapMode, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

// The event numbers of the web front end (src/game/web/front_end.cpp).
const COMMAND = 0, PROCEDURE = 1, ANSWER = 2;
// Events come in bursts (a command runs a few dozen procedures); the lines
// are worked out once the burst is over.
const UPDATE_DELAY_MS = 80;
// The builds whose events can still be placed: the game being played is
// nearly always the last one, but a game kept playing across a few builds
// that did not change it is an older one.
const BUILDS_KEPT = 8;

const ranMark = Decoration.line({ class: 'cm-ran' });
const addMarks = StateEffect.define();  // positions of line starts
const clearMarks = StateEffect.define();

const marksField = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    // A text replaced whole (another project opened, say) has none of the
    // lines that ran.
    const whole = tr.startState.doc.length > 0 && tr.changes.touchesRange(0, tr.startState.doc.length) === 'cover';
    marks = whole ? Decoration.none : marks.map(tr.changes);
    for (const e of tr.effects) {
      if (e.is(clearMarks)) marks = Decoration.none;
      if (e.is(addMarks)) {
        const fresh = e.value.filter((at) => {
          let found = false;
          marks.between(at, at, () => { found = true; return false; });
          return !found;
        });
        if (fresh.length) marks = marks.update({ add: fresh.sort((a, b) => a - b).map((at) => ranMark.range(at)) });
      }
    }
    return marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

export function createCoverage({ getKit, getView, editor, toggle }) {
  const builds = new Map();   // fingerprint -> { sourceMap, doc, changes }
  const records = new Map();  // game id -> { commands, procs, answers, dirty }
  let timer = null;
  let updates = 0;
  let lastMessages = '';

  function recordOf(id) {
    let r = records.get(id);
    if (!r) {
      r = { commands: new Map(), procs: new Map(), answers: new Map(), dirty: false };
      records.set(id, r);
    }
    return r;
  }

  function count(map, key) { map.set(key, (map.get(key) || 0) + 1); }

  // From the game pane, for every event of the story.
  function event(id, kind, a, b, c, d) {
    const r = recordOf(id);
    if (kind === COMMAND) count(r.commands, a + ' ' + b);
    else if (kind === ANSWER) count(r.answers, a + ' ' + b + ' ' + c);
    else if (kind === PROCEDURE) {
      const key = a + ' ' + b + ' ' + c;
      const p = r.procs.get(key) || [0, 0];
      p[0]++;
      if (d === 1) p[1]++;
      r.procs.set(key, p);
    } else {
      return;
    }
    r.dirty = true;
    if (timer === null) timer = setTimeout(update, UPDATE_DELAY_MS);
  }

  // The record as veldrask-replay --coverage writes it.
  function recordText(id, r) {
    let text = 'veldrask-coverage 1\ngame ' + id + '\n';
    for (const [k, n] of r.commands) text += 'command ' + k + ' ' + n + '\n';
    for (const [k, [n, held]] of r.procs) text += 'proc ' + k + ' ' + n + ' ' + held + '\n';
    for (const [k, n] of r.answers) text += 'answer ' + k + ' ' + n + '\n';
    return text;
  }

  function update() {
    timer = null;
    const view = getView();
    if (!view) return;
    const at = [];
    for (const [id, r] of records) {
      if (!r.dirty) continue;
      r.dirty = false;
      const b = builds.get(id);
      if (!b) continue;  // a game no kept build made (an old one, or none of the studio's)
      const result = window.StudioKit.linesRun(getKit(), b.sourceMap, recordText(id, r));
      lastMessages = result.messages;
      for (const line of result.lines) {
        if (line < 1 || line > b.doc.lines) continue;
        // A line the author has since deleted has nothing to mark.
        const now = b.changes.mapPos(b.doc.line(line).from, -1, MapMode.TrackDel);
        if (now === null) continue;
        at.push(view.state.doc.lineAt(now).from);
      }
    }
    updates++;
    if (at.length) view.dispatch({ effects: addMarks.of(at) });
  }

  function showMarks() { editor.classList.toggle('coverage-hidden', !toggle.checked); }
  toggle.addEventListener('change', showMarks);
  showMarks();

  return {
    extension: marksField,
    event,
    // After each good build, with the text it was built from.
    built(sourceMap, doc) {
      const m = /^game (\S+)$/m.exec(sourceMap || '');
      if (!m) return;
      builds.delete(m[1]);
      builds.set(m[1], { sourceMap, doc, changes: ChangeSet.empty(doc.length) });
      while (builds.size > BUILDS_KEPT) builds.delete(builds.keys().next().value);
    },
    // Every edit of the source, to carry the kept builds' lines along.
    edited(changes) {
      for (const b of builds.values()) b.changes = b.changes.compose(changes);
    },
    clear() { getView().dispatch({ effects: clearMarks.of(null) }); },
    // The 1-based lines marked now, for the tests.
    lines() {
      const view = getView(), out = [];
      view.state.field(marksField).between(0, view.state.doc.length, (from) => { out.push(view.state.doc.lineAt(from).number); });
      return out;
    },
    updates: () => updates,
    messages: () => lastMessages,
  };
}

