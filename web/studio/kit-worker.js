// The WebAssembly kit in a worker of its own, so that a build (20-60 ms of
// the demo) never holds the editor's keys. The page asks by message for a
// call of kit.js and hears back its result; the calls are taken one at a
// time, in the order they came.
/* global importScripts, createVeldraskKit, StudioKit */
'use strict';

importScripts('contracts.js', 'kit.js', 'veldrask-kit.js');

const loading = createVeldraskKit();

// The project as the page last sent it. The page sends only the files that
// changed since, so a picture the author has not touched stays the same
// bytes here, and kit.js does not write it into the module again.
const project = {};

function build(kit, changed, names, source) {
  const keep = new Set(names);
  for (const name of Object.keys(project)) if (!keep.has(name)) delete project[name];
  Object.assign(project, changed);
  return StudioKit.build(kit, project, source);
}

const CALLS = {
  ready: () => true,
  build,
  gameFile: StudioKit.gameFile,
  worldMap: StudioKit.worldMap,
  worldIndex: StudioKit.worldIndex,
  rooms: StudioKit.rooms,
  linesRun: StudioKit.linesRun,
  pngPalette: StudioKit.pngPalette,
  countCommand: StudioKit.countCommand,
  countProcedure: StudioKit.countProcedure,
  countAnswer: StudioKit.countAnswer,
};

// The built files go back by moving their buffers, not by copying them.
function buffersOf(result) {
  if (!result || typeof result !== 'object') return [];
  const found = [];
  if (result.files) for (const data of Object.values(result.files)) found.push(data.buffer);
  if (result.bytes) found.push(result.bytes.buffer);
  return found;
}

self.onmessage = (ev) => {
  const { id, call, args } = ev.data;
  loading.then((kit) => {
    if (!(call in CALLS)) throw new Error('the kit has no call ' + call);
    const result = CALLS[call](kit, ...args);
    if (id) self.postMessage({ id, result }, buffersOf(result));
  }).catch((e) => {
    if (id) self.postMessage({ id, error: String((e && e.message) || e) });
  });
};
