// The kit's source language for the editor: comments from '#', strings with
// their escapes (they may run over several lines), numbers, the words the
// kit knows, and the author's own names; a new line is indented by the
// braces open before it.
import { StreamLanguage, StringStream, indentService } from '@codemirror/language';

// The kit's own words (contracts.js, which the page loads before this
// bundle): declarations and the items inside braces, statements and the
// words inside them, and the names that stand for values.
const KEYWORDS = globalThis.VeldraskContracts.KEYWORDS;
const DECLARATIONS = new Set([...KEYWORDS.declaration, ...KEYWORDS.object_item, ...KEYWORDS.dialog_item]);
const STATEMENTS = new Set([...KEYWORDS.statement, ...KEYWORDS.word]);
const CONSTANTS = new Set(KEYWORDS.constant);

function tokenString(stream, state) {
  while (!stream.eol()) {
    const c = stream.next();
    if (c === '\\') stream.next();
    else if (c === '"') {
      state.inString = false;
      break;
    }
  }
  return 'string';
}

// The tokenizer on its own, for the test that holds it against the kit.
export const vgsParser = {
  name: 'vgs',
  startState: () => ({ inString: false, depth: 0 }),
  token(stream, state) {
    if (state.inString) return tokenString(stream, state);
    if (stream.eatSpace()) return null;
    if (stream.peek() === '#') {
      stream.skipToEnd();
      return 'comment';
    }
    if (stream.eat('"')) {
      state.inString = true;
      return tokenString(stream, state);
    }
    if (stream.match(/^-?\d+/)) return 'number';
    if (stream.match(/^[A-Za-z_][A-Za-z0-9_]*/)) {
      const word = stream.current();
      if (DECLARATIONS.has(word)) return 'keyword';
      if (STATEMENTS.has(word)) return 'controlKeyword';
      if (CONSTANTS.has(word)) return 'atom';
      return 'variableName';
    }
    if (stream.match(/^[{}()[\]]/)) {
      const c = stream.current();
      if (c === '{') state.depth++;
      else if (c === '}') state.depth = Math.max(0, state.depth - 1);
      return 'bracket';
    }
    stream.next();
    return 'operator';
  },
  // A '}' typed at the start of a line takes it back to its brace's level.
  languageData: { commentTokens: { line: '#' }, indentOnInput: /^\s*\}$/ },
};

// The indentation of a line that starts after BEFORE (the text up to it) and
// holds AFTER: one unit for each brace open, one less on a line that closes
// one; null inside a string that runs on, whose lines are the author's to
// lay out. The whole text before is read each time (a millisecond for the
// demo's 38 KB), since the highlighter's own states stop short of a place
// the author has just jumped to.
export function indentAfter(before, after, unit) {
  const state = vgsParser.startState();
  for (const line of before.split('\n')) {
    const stream = new StringStream(line, 2, 2);
    while (!stream.eol()) {
      stream.start = stream.pos;
      vgsParser.token(stream, state);
    }
  }
  if (state.inString) return null;
  return Math.max(0, state.depth - (/^\s*\}/.test(after) ? 1 : 0)) * unit;
}

export const vgsLanguage = [
  StreamLanguage.define(vgsParser),
  indentService.of((cx, pos) => indentAfter(cx.state.doc.sliceString(0, pos), cx.textAfterPos(pos), cx.unit)),
];
