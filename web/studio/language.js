// The kit's source language for the editor: comments from '#', strings with
// their escapes (they may run over several lines), numbers, the words the
// kit knows, and the author's own names.
import { StreamLanguage } from '@codemirror/language';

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
  startState: () => ({ inString: false }),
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
    if (stream.match(/^[{}()[\]]/)) return 'bracket';
    stream.next();
    return 'operator';
  },
  languageData: { commentTokens: { line: '#' } },
};

export const vgsLanguage = StreamLanguage.define(vgsParser);
