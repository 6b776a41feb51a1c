// The palette view: 256 swatches, of the game's palette as the game pane
// shows it this moment (its DAC, which fades and flashes change) or of a
// picture's own PNG palette, read by the kit's own PNG code. Hovering a
// swatch tells its index and colour.

const GAME = '';  // the chooser's value for the game pane
// The DAC changes with every fade step; a few looks a second follow it
// without costing the game anything noticeable.
const GAME_POLL_MS = 250;

function hex2(n) { return n.toString(16).toUpperCase().padStart(2, '0'); }

// The DAC's 6-bit components widened to 8 bits, as the game pane draws them.
function widen(c) { return ((c << 2) | (c >> 4)) & 0xFF; }

export function createPalette({ pane, chooser, swatches, info, getKit, getGame, getPictures }) {
  const cells = [];
  let colours = null;  // [[r, g, b] x 256] shown
  let lastDac = '';
  let poll = null;

  for (let i = 0; i < 256; ++i) {
    const cell = document.createElement('span');
    cell.className = 'swatch';
    cell.dataset.index = String(i);
    cells.push(cell);
  }
  swatches.replaceChildren(...cells);

  function describe(i) {
    if (!colours) return '';
    const [r, g, b] = colours[i];
    return i + ': #' + hex2(r) + hex2(g) + hex2(b) + ' (' + r + ', ' + g + ', ' + b + ')';
  }

  function show(list, note) {
    colours = list;
    for (let i = 0; i < 256; ++i) {
      const [r, g, b] = list ? list[i] : [0, 0, 0];
      cells[i].style.background = list ? 'rgb(' + r + ',' + g + ',' + b + ')' : '';
      cells[i].title = describe(i);
    }
    swatches.classList.toggle('empty', !list);
    info.textContent = note;
  }

  function showGame() {
    const dac = getGame();
    if (!dac) {
      if (lastDac !== null) show(null, 'The game has shown nothing yet.');
      lastDac = null;
      return;
    }
    const key = dac.join(',');
    if (key === lastDac) return;
    lastDac = key;
    const list = [];
    for (let i = 0; i < 256; ++i) list.push([widen(dac[3 * i]), widen(dac[3 * i + 1]), widen(dac[3 * i + 2])]);
    show(list, 'The game\u2019s palette as the game pane shows it now.');
  }

  async function showPicture(name) {
    const bytes = getPictures()[name];
    if (!bytes) {
      show(null, name + ' is no longer in the project.');
      return;
    }
    const p = await getKit().pngPalette(bytes, name).catch((e) => ({ ok: false, messages: String(e.message || e) }));
    // Another choice made while the kit read this one.
    if (chooser.value !== name || !pane.open) return;
    if (!p.ok) show(null, p.messages.trim());
    else show(p.colours, name + ': ' + p.entries + ' colour' + (p.entries === 1 ? '' : 's') +
      ' of its own' + (p.entries < 256 ? '; the rest are black' : '') + '.');
  }

  function refreshChooser() {
    const names = Object.keys(getPictures()).filter((n) => /\.png$/i.test(n)).sort();
    const chosen = chooser.value;
    const options = [new Option('The game, as it is now', GAME)].concat(names.map((n) => new Option(n, n)));
    chooser.replaceChildren(...options);
    chooser.value = names.includes(chosen) ? chosen : GAME;
  }

  function refresh() {
    clearInterval(poll);
    poll = null;
    if (!pane.open) return;
    if (chooser.value === GAME) {
      lastDac = '';
      showGame();
      poll = setInterval(showGame, GAME_POLL_MS);
    } else {
      showPicture(chooser.value);
    }
  }

  pane.addEventListener('toggle', () => {
    if (pane.open) refreshChooser();
    refresh();
  });
  // The pictures may have changed since the pane was opened.
  chooser.addEventListener('focus', refreshChooser);
  chooser.addEventListener('change', refresh);
  swatches.addEventListener('mouseover', (ev) => {
    const i = ev.target.dataset && ev.target.dataset.index;
    if (i !== undefined && colours) info.textContent = describe(Number(i));
  });

  return {
    // Shows a picture's palette, opening the pane (from the picture list).
    choose(name) {
      pane.open = true;
      refreshChooser();
      chooser.value = name;
      refresh();
    },
    swatches: () => cells.filter((c) => c.style.background !== '').length,
    colour: (i) => (colours ? colours[i].slice() : null),
  };
}
