// The page's side of the kit's worker (kit-worker.js): each call of kit.js
// as a promise of its result. The counts of what the game ran need no
// answer and are only sent.

// worker: the kit's worker, started by the page (index.html).
export function startKit(worker) {
  const waiting = new Map();  // id -> { resolve, reject }
  let nextId = 1;
  // Why the worker can take no more calls; it may have failed before this
  // could listen.
  let broken = worker.failed ? new Error('the kit\'s worker stopped: ' + worker.failed) : null;

  worker.onmessage = (ev) => {
    const { id, result, error } = ev.data;
    const w = waiting.get(id);
    if (!w) return;
    waiting.delete(id);
    if (error !== undefined) w.reject(new Error(error));
    else w.resolve(result);
  };
  // The worker's script could not be loaded or run: every call waiting, and
  // every later one, fails with the reason rather than waiting for ever.
  worker.onerror = (ev) => {
    ev.preventDefault();
    broken = new Error('the kit\'s worker stopped: ' + (ev.message || 'kit-worker.js'));
    for (const w of waiting.values()) w.reject(broken);
    waiting.clear();
  };

  function ask(call, ...args) {
    if (broken) return Promise.reject(broken);
    return new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, call, args });
    });
  }
  const tell = (call, ...args) => { if (!broken) worker.postMessage({ id: 0, call, args }); };

  // The files as last sent for a build, by path: only what differs from
  // them is sent again.
  const sent = new Map();

  return {
    ready: () => ask('ready'),
    build(files, source) {
      const changed = {};
      for (const [name, data] of Object.entries(files)) {
        if (sent.get(name) === data) continue;
        changed[name] = data;
        sent.set(name, data);
      }
      for (const name of Array.from(sent.keys())) if (!(name in files)) sent.delete(name);
      return ask('build', changed, Object.keys(files), source);
    },
    gameFile: (files) => ask('gameFile', files),
    worldMap: (files, sourceMap) => ask('worldMap', files, sourceMap),
    worldIndex: (files, sourceMap) => ask('worldIndex', files, sourceMap),
    rooms: (text) => ask('rooms', text),
    linesRun: (sourceMap, game) => ask('linesRun', sourceMap, game),
    pngPalette: (bytes, name) => ask('pngPalette', bytes, name),
    countCommand: (...numbers) => tell('countCommand', ...numbers),
    countProcedure: (...numbers) => tell('countProcedure', ...numbers),
    countAnswer: (...numbers) => tell('countAnswer', ...numbers),
  };
}
