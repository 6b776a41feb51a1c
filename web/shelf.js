// The page's shelf of games: every game file the page was given, kept in
// IndexedDB (its bytes, the title and author on its card, its cover), and
// the demo, which is always there. Each shows its cover, title and author,
// and "Continue" when the game has an autosave; choosing one plays it, and
// a game given to the page can be taken off again.
//
// What a game file holds, where its saves are and whether it has an
// autosave are the engine's to say: the shelf asks a program of its own,
// which is never started, with the saves put in place as a run has them.
// A stored game that the engine refuses stays on the shelf, shown as
// damaged with the engine's line, and the rest of the shelf works.
// Every text from a game file goes in with textContent.
'use strict';

window.VeldraskShelf = (function () {
  const DB_NAME = 'veldrask-shelf';
  const STORE = 'games';
  const DEMO = 'the demo game';
  const DEMO_COVER = 'game/cover.png';  // beside the demo's files (web/build)

  const $ = (id) => document.getElementById(id);

  // ---- IndexedDB ----------------------------------------------------------

  let opened = null;  // the database, once; a refusal is kept too
  function database() {
    if (!opened) {
      opened = new Promise((ok, fail) => {
        const request = window.indexedDB.open(DB_NAME, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(STORE, { keyPath: 'id' });
        request.onsuccess = () => ok(request.result);
        request.onerror = () => fail(request.error);
        request.onblocked = () => fail(new Error('another tab of this page holds the shelf open'));
      });
    }
    return opened;
  }

  // fn(store) in one transaction; resolves with what fn's request gave once
  // the transaction is done, so that a write has been made when it does.
  async function withStore(mode, fn) {
    const db = await database();
    return new Promise((ok, fail) => {
      const t = db.transaction(STORE, mode);
      const request = fn(t.objectStore(STORE));
      t.oncomplete = () => ok(request.result);
      t.onerror = () => fail(t.error || request.error);
      t.onabort = () => fail(t.error || new Error('the browser refused to keep it'));
    });
  }

  const storedGames = () => withStore('readonly', (s) => s.getAll());

  // ---- what the engine says of a game -------------------------------------

  let host = null;
  let readerPromise = null;

  // The shelf's own program, with the saves of every game in place, or null
  // when it does not start (each game is then read in a program of its own,
  // which says why not).
  function reader() {
    if (!readerPromise) {
      readerPromise = (async () => {
        try {
          const m = await window.createVeldrask({ noInitialRun: true, veldraskPage: {}, print: () => {}, printErr: () => {} });
          m.FS.mkdir(host.SAVE_PLACE);
          try {
            m.FS.mount(m.FS.filesystems.IDBFS, {}, host.SAVE_PLACE);
            m.savesMounted = true;
          } catch (e) {
            m.savesMounted = false;  // no autosaves to find, then
          }
          return m;
        } catch (e) {
          return null;
        }
      })();
    }
    return readerPromise;
  }

  const sync = (m, populate) => new Promise((ok) => {
    if (!m || !m.savesMounted) ok(false);
    else m.FS.syncfs(populate, (err) => ok(!err));
  });

  // The files of the folder at path gone, and the folder too unless keep.
  function emptyFolder(FS, path, keep) {
    if (!FS.analyzePath(path).exists) return;
    for (const name of FS.readdir(path)) if (name !== '.' && name !== '..') FS.unlink(path + '/' + name);
    if (!keep) FS.rmdir(path);
  }

  // The game folder of m, empty: what the last game left there is no part
  // of the next.
  function freshGameFolder(m) {
    if (!m.FS.analyzePath('/game').exists) m.FS.mkdir('/game');
    emptyFolder(m.FS, '/game', true);
  }

  // Where the game now in m's game folder keeps its saves, and whether it
  // has an autosave.
  function savesOf(m) {
    return { folder: m.UTF8ToString(m._vk_game_save_folder()), continues: m._vk_game_has_autosave() === 1 };
  }

  // A stored entry as the shelf shows it: its card and saves, or why it is
  // damaged.
  async function look(m, entry) {
    const name = entry && typeof entry.name === 'string' && entry.name ? entry.name : 'a stored game';
    const shown = {
      id: entry && entry.id, name,
      title: entry && typeof entry.title === 'string' && entry.title ? entry.title : name,
      author: entry && typeof entry.author === 'string' ? entry.author : '',
      cover: entry && entry.cover instanceof Uint8Array && entry.cover.length ? entry.cover : null,
      bytes: null, damaged: '', continues: false, folder: '',
    };
    const bytes = entry && entry.bytes instanceof Uint8Array ? entry.bytes : null;
    if (!bytes) {
      shown.damaged = name + ': the shelf holds no game file under this name';
      return shown;
    }
    try {
      if (m) freshGameFolder(m);
      await host.readGameFile(bytes, name, m || undefined);
      shown.bytes = bytes;
      if (m) Object.assign(shown, savesOf(m));
    } catch (e) {
      shown.damaged = e && e.message ? e.message : name + ': could not be read (' + e + ')';
    }
    return shown;
  }

  async function coverOfDemo() {
    try {
      const response = await fetch(DEMO_COVER);
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (e) {
      return null;  // a plain tile, then
    }
  }

  async function lookAtDemo(m) {
    const demo = { id: null, demo: true, name: DEMO, title: 'The demo game', author: '', cover: await coverOfDemo(),
      damaged: '', continues: false, folder: '' };
    if (!m) return demo;
    try {
      const files = await host.demoFiles();
      freshGameFolder(m);
      for (const [name, data] of files) m.FS.writeFile('/game/' + name, data);
      Object.assign(demo, savesOf(m));
    } catch (e) {
      // the demo plays anyway, and says what is missing
    }
    return demo;
  }

  // ---- showing it ---------------------------------------------------------

  let shownUrls = [];
  let games = [];

  function say(text) { $('shelf-status').textContent = text; }

  function span(className, text) {
    const s = document.createElement('span');
    s.className = className;
    s.textContent = text;
    return s;
  }

  // The cover, or a plain tile with the title when there is none or the
  // browser cannot show it. The title is said beside it, so the picture is
  // not said again.
  function coverOf(game) {
    const plain = () => {
      const tile = span('shelf-cover shelf-plain', game.title);
      tile.setAttribute('aria-hidden', 'true');
      return tile;
    };
    if (!game.cover) return plain();
    const img = document.createElement('img');
    img.className = 'shelf-cover';
    img.alt = '';
    const url = URL.createObjectURL(new Blob([game.cover], { type: 'image/png' }));
    shownUrls.push(url);
    img.src = url;
    img.addEventListener('error', () => img.replaceWith(plain()));
    return img;
  }

  function tileOf(game) {
    const li = document.createElement('li');
    li.className = 'shelf-game' + (game.damaged ? ' shelf-damaged' : '');
    const face = document.createElement(game.damaged ? 'div' : 'button');
    face.className = 'shelf-play';
    face.append(coverOf(game), span('shelf-title', game.title));
    if (game.author) face.append(span('shelf-author', 'by ' + game.author));
    if (game.damaged) face.append(span('shelf-why', 'Damaged: ' + game.damaged));
    else if (game.continues) face.append(span('shelf-continue', 'Continue'));
    if (!game.damaged) {
      face.type = 'button';
      face.title = game.continues ? 'Play ' + game.title + '; LOAD GAME on its title goes on from where it was left'
        : 'Play ' + game.title;
      face.addEventListener('click', () => play(game));
    }
    li.append(face);
    if (!game.demo) {
      const off = document.createElement('button');
      off.type = 'button';
      off.className = 'shelf-take-off';
      off.textContent = 'Take off';
      off.setAttribute('aria-label', 'Take off ' + game.title);
      off.addEventListener('click', () => askTakeOff(game));
      li.append(off);
    }
    return li;
  }

  function render() {
    for (const url of shownUrls) URL.revokeObjectURL(url);
    shownUrls = [];
    $('shelf-games').replaceChildren(...games.map(tileOf));
  }

  // What the shelf's program does, one thing at a time (two copies to or
  // from IndexedDB at once would cross), each after what was asked before.
  let queue = Promise.resolve();
  function queued(fn) {
    const done = queue.then(fn);
    queue = done.catch(() => {});
    return done;
  }

  // Every game with what the engine says of it now, shown afresh.
  let storageProblem = '';
  async function listGames() {
    const m = await reader();
    await sync(m, true);
    let stored = [];
    try {
      stored = await storedGames();
    } catch (e) {
      storageProblem = 'This browser keeps no shelf (' + (e && e.message ? e.message : e) + ')';
    }
    stored.sort((a, b) => ((a && a.added) || 0) - ((b && b.added) || 0));
    const shown = [await lookAtDemo(m)];
    for (const entry of stored) shown.push(await look(m, entry));
    games = shown;
    render();
    if (storageProblem && !$('shelf-status').textContent) say(storageProblem);
  }

  // The list says it is busy while it is being made: the test waits for it.
  function refresh() {
    return queued(async () => {
      const list = $('shelf-games');
      list.setAttribute('aria-busy', 'true');
      try {
        await listGames();
      } finally {
        list.setAttribute('aria-busy', 'false');
      }
    });
  }

  // ---- playing, keeping, taking off ---------------------------------------

  function play(game) {
    say('');
    if (game.demo) host.playDemo();
    else host.playGameFile(game.bytes, game.name);
  }

  // A game file the page has just started playing, kept on the shelf under
  // the folder of its saves: the same game given again takes its place.
  async function keep(bytes, label, game) {
    const entry = {
      id: game.folder || label, name: label, bytes, title: game.title || '', author: game.author || '',
      cover: game.cover || null, added: Date.now(),
    };
    try {
      await withStore('readwrite', (s) => s.put(entry));
    } catch (e) {
      say(label + ' could not be kept on the shelf (' + (e && e.message ? e.message : e) + '); it plays all the same.');
      return;
    }
    say('');
    await refresh();
  }

  // Asks first. The game's saves stay unless the player ticks the box: a
  // game given again finds them.
  function askTakeOff(game) {
    const dialog = $('shelf-take-off');
    $('shelf-take-off-question').textContent = 'Take ' + game.title + ' off the shelf?';
    const drop = $('shelf-drop-saves');
    drop.checked = false;
    drop.parentElement.hidden = !game.folder;
    dialog.onclose = () => {
      if (dialog.returnValue === 'off') takeOff(game, drop.checked && !!game.folder);
    };
    dialog.returnValue = '';
    dialog.showModal();
  }

  async function takeOff(game, dropSaves) {
    try {
      await withStore('readwrite', (s) => s.delete(game.id));
    } catch (e) {
      say(game.title + ' could not be taken off the shelf (' + (e && e.message ? e.message : e) + ')');
      return;
    }
    let saves = '';
    if (dropSaves) saves = (await queued(() => deleteSaves(game.folder))) ? ', and its saves with it' : '; its saves could not be deleted';
    say(game.title + ' is off the shelf' + saves + '.');
    await refresh();
    const first = document.querySelector('#shelf-games button');
    if (first) first.focus();
  }

  // The game's folder of saves, gone from IndexedDB and from the run being
  // played, whose next copy to IndexedDB would bring it back otherwise.
  async function deleteSaves(folder) {
    const m = await reader();
    if (!(await sync(m, true))) return false;
    const path = host.SAVE_PLACE + '/' + folder;
    emptyFolder(m.FS, path);
    const played = host.runSaves();
    if (played) emptyFolder(played, path);
    return sync(m, false);
  }

  // host: readGameFile(bytes, label, program?), demoFiles(), playDemo(),
  // playGameFile(bytes, label), runSaves() and SAVE_PLACE.
  function attach(pageHost) {
    host = pageHost;
    const section = $('shelf');
    section.hidden = false;
    // The shelf's keys are its own, not the game's.
    section.addEventListener('keydown', (ev) => ev.stopPropagation());
    refresh();
    return { keep, refresh };
  }

  return { attach };
})();
