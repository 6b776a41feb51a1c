// The coverage view: the source lines that ran in this session, marked in
// the editor. The game pane hands over what the story runs (commands,
// procedures, answers picked), with the id of the game that ran it; the kit
// counts it into the game's coverage record as the replay does, and turns
// the record into lines through the build's source map.
//
// A mark is a line decoration: it moves with the text as the author edits,
// and stays through rebuilds. Each build's source map is kept with the text
// it was built from and the edits since, so that events of a game built a
// few edits ago still land on the lines they came from.
import { ChangeSet, MapMode, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

// The event numbers of the web front end (contracts.js, which the page loads
// before this bundle).
const { COMMAND, PROCEDURE, ANSWER } = globalThis.VeldraskContracts.STORY_EVENTS;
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
  const dirty = new Set();    // the games that ran something since the last update
  let timer = null;
  let updates = 0;
  let lastMessages = '';

  // From the game pane, for every event of the story.
  function event(id, kind, a, b, c, d) {
    const kit = getKit();
    if (!kit) return;
    if (kind === COMMAND) kit.countCommand(id, a, b);
    else if (kind === ANSWER) kit.countAnswer(id, a, b, c);
    else if (kind === PROCEDURE) kit.countProcedure(id, a, b, c, d);
    else return;
    dirty.add(id);
    if (timer === null) timer = setTimeout(update, UPDATE_DELAY_MS);
  }

  async function update() {
    timer = null;
    const view = getView();
    if (!view) return;
    const ids = Array.from(dirty);
    dirty.clear();
    for (const id of ids) {
      const at = [];
      const b = builds.get(id);
      if (!b) continue;  // a game no kept build made (an old one, or none of the studio's)
      // The kit answers after the counts sent before this question.
      const result = await getKit().linesRun(b.sourceMap, id).catch((e) => ({ messages: String(e.message || e), lines: [] }));
      lastMessages = result.messages;
      for (const line of result.lines) {
        if (line < 1 || line > b.doc.lines) continue;
        // A line the author has since deleted has nothing to mark.
        const now = b.changes.mapPos(b.doc.line(line).from, -1, MapMode.TrackDel);
        if (now === null) continue;
        at.push(view.state.doc.lineAt(now).from);
      }
      if (at.length) view.dispatch({ effects: addMarks.of(at) });
    }
    updates++;
  }

  function showMarks() { editor.classList.toggle('coverage-hidden', !toggle.checked); }
  toggle.addEventListener('change', showMarks);
  showMarks();

  return {
    extension: marksField,
    event,
    // After each good build, with the text it was built from.
    // since: the edits made to it while it was built.
    built(sourceMap, doc, since) {
      const m = /^game (\S+)$/m.exec(sourceMap || '');
      if (!m) return;
      builds.delete(m[1]);
      builds.set(m[1], { sourceMap, doc, changes: since || ChangeSet.empty(doc.length) });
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

