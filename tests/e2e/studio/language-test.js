// The studio's highlighter against the kit, under Node.js: every word of
// the kit's source language (contracts.js, made from the kit's own table)
// is highlighted as a word of its kind, and the games' sources show no
// other word highlighted as one of the language's; a new line is indented
// by the braces open before it, as the demo's source is laid out.
//
//   node tests/e2e/studio/language-test.js BUILD
'use strict';

const fs = require('node:fs');
const Module = require('node:module');
const path = require('node:path');

const root = path.resolve(__dirname, '../../..');
const build = path.resolve(process.argv[2] || 'build');
const modules = path.join(build, 'web-node/studio/node_modules');
const contracts = require(path.join(build, 'web-obj/contracts.js'));
const esbuild = require(path.join(modules, 'esbuild'));

let failed = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || detail === undefined ? '' : ': ' + detail));
  if (!ok) failed++;
}

// The highlighter as the studio bundles it, with the editor's own stream.
const bundled = esbuild.buildSync({
  stdin: {
    contents: "export { vgsParser, indentAfter } from './language.js';\nexport { StringStream } from '@codemirror/language';\n",
    resolveDir: path.join(root, 'web/studio'),
  },
  bundle: true, format: 'cjs', platform: 'node', write: false, nodePaths: [modules], logLevel: 'warning',
});
const loaded = new Module('language-bundle');
loaded._compile(bundled.outputFiles[0].text, 'language-bundle.js');
const { vgsParser, indentAfter, StringStream } = loaded.exports;

// [text, style] of each token of the lines.
function tokens(text) {
  const state = vgsParser.startState();
  const out = [];
  for (const line of text.split('\n')) {
    const stream = new StringStream(line, 2, 2);
    while (!stream.eol()) {
      stream.start = stream.pos;
      const style = vgsParser.token(stream, state);
      out.push([stream.current(), style]);
    }
  }
  return out;
}

const STYLE = {
  declaration: 'keyword', object_item: 'keyword', dialog_item: 'keyword',
  statement: 'controlKeyword', word: 'controlKeyword', constant: 'atom',
};
const places = Object.keys(contracts.KEYWORDS);
check(places.length === Object.keys(STYLE).length && places.every((p) => STYLE[p]),
  'every place of the kit\'s words has its style', places.join(', '));

const kitWords = new Set(places.flatMap((p) => contracts.KEYWORDS[p]));
const wrong = [];
for (const place of places) {
  for (const word of contracts.KEYWORDS[place]) {
    const [[text, style]] = tokens(word);
    // A word that stands in two places takes the style of either.
    const allowed = places.filter((p) => contracts.KEYWORDS[p].includes(word)).map((p) => STYLE[p]);
    if (text !== word || !allowed.includes(style)) wrong.push(word + ' (' + place + '): ' + style);
  }
}
check(wrong.length === 0, 'each of the kit\'s ' + kitWords.size + ' words is highlighted as its kind', wrong.join(', '));

const sources = [path.join(root, 'games/demo/game.vgs'), path.join(root, 'games/template/game.vgs')]
  .concat(fs.readdirSync(path.join(root, 'tests/games')).filter((n) => n.endsWith('.vgs'))
    .map((n) => path.join(root, 'tests/games', n)));
const stray = new Set();
for (const file of sources) {
  for (const [text, style] of tokens(fs.readFileSync(file, 'utf8'))) {
    if (Object.values(STYLE).includes(style) && !kitWords.has(text)) stray.add(text + ' in ' + path.basename(file));
  }
}
check(stray.size === 0, 'no other word of the games\' sources is highlighted as the kit\'s', [...stray].join(', '));

// The indentation the editor gives a new line at the start of each line of
// TEXT (null where it leaves the line alone), as Enter asks for it.
function indents(text, only = () => true) {
  const lines = text.split('\n');
  return lines.map((line, i) => (only(i) ? indentAfter(lines.slice(0, i).map((l) => l + '\n').join(''), line.trimStart(), 2) : null));
}
const INDENTS = [
  ['object a {\nname "a"\n}', [0, 2, 0], 'a brace opens a level and its close ends it'],
  ['object a {\non take {\nsay "x"\n}\n}', [0, 2, 4, 2, 0], 'levels nest'],
  ['replies {\nno_verb "\'{line}\'?"\n# { not a brace\nx\n}', [0, 2, 2, 2, 0], 'braces in a string or a comment are no level'],
  ['say "one\n  two"\nx', [0, null, 0], 'a string running on is left alone'],
  ['}\nx', [0, 0], 'a stray close brace does not go below the margin'],
];
for (const [text, want, what] of INDENTS) {
  const got = indents(text);
  check(JSON.stringify(got) === JSON.stringify(want), 'Enter indents: ' + what, JSON.stringify(got));
}
const demo = fs.readFileSync(path.join(root, 'games/demo/game.vgs'), 'utf8').split('\n');
// The lines where Enter and '}' decide: the one after each opening brace and
// each closing one. (Elsewhere the author aligns a value's further strings,
// or carries a long line on, as the kit lets them.)
const decides = (i) => /\{\s*$/.test(demo[i - 1] || '') || /^\s*\}/.test(demo[i]);
const unlike = indents(demo.join('\n'), decides).map((want, i) => [want, demo[i], i + 1])
  .filter(([want, line, n]) => decides(n - 1) &&
    line.length - line.trimStart().length !== want);
check(unlike.length === 0, 'the demo\'s source is indented after each brace as Enter indents it',
  unlike.slice(0, 5).map(([want, , n]) => 'line ' + n + ' wants ' + want).join(', '));

console.log(failed ? failed + ' failed' : 'all passed');
process.exit(failed ? 1 : 0);
