// The room view: a screen's picture with its objects' pictures where the
// source puts them, as the kit reads the source. Dragging an object (or
// moving the chosen one with the arrow keys) rewrites the "at X, Y" of its
// picture in the source, and the build that follows shows it in the game.
// Each object is drawn in its start condition, else its first one, the
// picture the author most often places; a clear colour of a picture is
// drawn as the colour it is.

const WIDTH = 320, HEIGHT = 200;

// pane: the <details>; chooser: the <select> of screens; canvas; note;
// getKit: the kit's worker; getText: the source as it is now; getPictures:
// the project's files by path; onMove(place, x, y): the source's "at" of
// place (a picture of kit_rooms) is to become x, y.
export function createRoomPane({ pane, chooser, canvas, note, getKit, getText, getPictures, onMove }) {
  const context = canvas.getContext('2d');
  const decoded = new WeakMap();  // PNG bytes -> a promise of their ImageBitmap
  let rooms = null;               // what the kit read of the source last time
  let read = null;                // the text it read it from
  let shown = [];                 // { object, picture, image, x, y } as drawn, bottom first
  let chosen = null;              // the one the arrow keys move
  let dragging = null;            // { item, dx, dy } while a pointer holds one
  let draws = 0;

  canvas.width = WIDTH;
  canvas.height = HEIGHT;

  function image(file) {
    const bytes = getPictures()[file];
    if (!(bytes instanceof Uint8Array)) return Promise.resolve(null);
    if (!decoded.has(bytes)) {
      decoded.set(bytes, createImageBitmap(new Blob([bytes], { type: 'image/png' })).catch(() => null));
    }
    return decoded.get(bytes);
  }

  const pictureOf = (o) => {
    const c = o.conditions.find((k) => k.name === o.start) || o.conditions[0];
    return c ? c.picture : null;
  };

  async function readRooms() {
    const text = getText();
    if (text === read && rooms) return;
    const r = await getKit().rooms(text).catch((e) => ({ ok: false, messages: String(e.message || e) }));
    if (!r.ok) {
      note.textContent = 'No room view: ' + r.messages.trim();
      return;
    }
    rooms = r.rooms;
    read = text;
    const names = rooms.screens.map((s) => s.name);
    if (chooser.options.length !== names.length || names.some((n, i) => chooser.options[i].value !== n)) {
      const was = chooser.value;
      chooser.replaceChildren(...names.map((n) => new Option(n, n)));
      if (names.includes(was)) chooser.value = was;
    }
  }

  function paint() {
    context.clearRect(0, 0, WIDTH, HEIGHT);
    for (const item of shown) {
      if (!item.image) continue;
      context.drawImage(item.image, item.x, item.y);
      if (item === chosen) {
        context.strokeStyle = '#8ab4f8';
        context.strokeRect(item.x + 0.5, item.y + 0.5, item.image.width - 1, item.image.height - 1);
      }
    }
  }

  async function draw() {
    if (!pane.open || dragging) return;
    await readRooms();
    if (!rooms) return;
    const screen = rooms.screens.find((s) => s.name === chooser.value);
    if (!screen) return;
    const places = [{ object: null, picture: screen.picture }].concat(
      rooms.objects.filter((o) => o.screen === screen.name).map((o) => ({ object: o.name, picture: pictureOf(o) })));
    const items = [];
    for (const p of places) {
      if (!p.picture) continue;
      items.push({ object: p.object, picture: p.picture, image: await image(p.picture.file), x: p.picture.x, y: p.picture.y });
    }
    const missing = items.filter((i) => !i.image).map((i) => i.picture.file);
    shown = items;
    chosen = chosen && shown.find((i) => i.object === chosen.object && i.object !== null) || null;
    paint();
    draws++;
    note.textContent = missing.length ? 'Not in the project: ' + missing.join(', ') : '';
  }

  // The canvas's pixel under a pointer.
  function at(ev) {
    const r = canvas.getBoundingClientRect();
    return { x: (ev.clientX - r.left) * WIDTH / r.width, y: (ev.clientY - r.top) * HEIGHT / r.height };
  }

  function objectAt(p) {
    for (let i = shown.length - 1; i >= 0; i--) {
      const item = shown[i];
      if (item.object !== null && item.image && p.x >= item.x && p.y >= item.y &&
          p.x < item.x + item.image.width && p.y < item.y + item.image.height) return item;
    }
    return null;
  }

  function place(item, x, y) {
    x = Math.max(0, Math.round(x));
    y = Math.max(0, Math.round(y));
    if (x === item.picture.x && y === item.picture.y) return;
    if (getText() !== read) {
      note.textContent = 'The source changed meanwhile: try again';
      draw();
      return;
    }
    onMove(item.picture, x, y);
  }

  canvas.addEventListener('pointerdown', (ev) => {
    const p = at(ev), item = objectAt(p);
    if (!item) return;
    ev.preventDefault();
    chosen = item;
    dragging = { item, dx: p.x - item.x, dy: p.y - item.y };
    canvas.setPointerCapture(ev.pointerId);
    paint();
  });
  canvas.addEventListener('pointermove', (ev) => {
    if (!dragging) return;
    const p = at(ev);
    dragging.item.x = Math.max(0, Math.round(p.x - dragging.dx));
    dragging.item.y = Math.max(0, Math.round(p.y - dragging.dy));
    paint();
  });
  const drop = () => {
    if (!dragging) return;
    const { item } = dragging;
    dragging = null;
    place(item, item.x, item.y);
  };
  canvas.addEventListener('pointerup', drop);
  canvas.addEventListener('pointercancel', drop);
  canvas.addEventListener('keydown', (ev) => {
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[ev.key];
    if (ev.key === 'Tab' || (!steps && ev.key !== 'n')) return;
    ev.preventDefault();
    const objects = shown.filter((i) => i.object !== null && i.image);
    if (ev.key === 'n' || !chosen) {
      chosen = objects[(objects.indexOf(chosen) + 1) % objects.length] || null;
      paint();
      if (ev.key === 'n') return;
    }
    if (!chosen) return;
    const by = ev.shiftKey ? 8 : 1;
    place(chosen, chosen.x + steps[0] * by, chosen.y + steps[1] * by);
  });

  pane.addEventListener('toggle', draw);
  chooser.addEventListener('change', () => { chosen = null; draw(); });

  return {
    // After each good build: the source is read again when the pane is open.
    built() { draw(); },
    draws: () => draws,
    // Where each object of the screen shown is drawn, for the tests.
    placed: () => shown.filter((i) => i.object !== null).map((i) => ({ object: i.object, x: i.x, y: i.y,
      width: i.image ? i.image.width : 0, height: i.image ? i.image.height : 0 })),
  };
}
