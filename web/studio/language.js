// The kit's source language for the editor: comments from '#', strings with
// their escapes (they may run over several lines), numbers, the words the
// kit knows, and the author's own names.
import { StreamLanguage } from '@codemirror/language';

const DECLARATIONS = new Set(['palette', 'font', 'title', 'final', 'endmsg', 'verb', 'screen', 'object',
  'name', 'names', 'condition', 'flag', 'flags', 'on', 'dialog', 'start', 'text', 'answer', 'word', 'raw']);
const STATEMENTS = new Set(['print', 'setc', 'setscr', 'goscr', 'orf', 'andf', 'xorf', 'proc', 'delay',
  'flash', 'victory', 'if', 'else', 'do', 'and', 'not', 'is', 'has', 'at', 'ink', 'paper', 'redraw_all']);
const CONSTANTS = new Set(['none', 'here', 'nowhere', 'carried', 'hidden', 'unnamed', 'resident', 'self',
  'not_global']);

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

export const vgsLanguage = StreamLanguage.define({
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
});
