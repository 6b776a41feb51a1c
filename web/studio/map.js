// The map pane: the kit's map of the game (its DOT text, the same as
// `veldrask-kit map` writes) laid out by Graphviz compiled to WebAssembly.
// Graphviz is about half a megabyte even compressed, so it is fetched from
// the studio's own folder the first time the pane is opened, not with the
// page. Each screen shows its picture; clicking one asks the studio to show
// it in the source.

const GRAPHVIZ_SCRIPT = 'viz-global.js';

let graphviz = null;  // a promise of the Viz instance, once asked for

function base64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function loadGraphviz() {
  if (graphviz) return graphviz;
  graphviz = new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = GRAPHVIZ_SCRIPT;
    script.onload = () => (window.Viz ? window.Viz.instance().then(resolve, reject) : reject(new Error(GRAPHVIZ_SCRIPT + ' has no Viz')));
    script.onerror = () => reject(new Error(GRAPHVIZ_SCRIPT + ' could not be loaded'));
    document.head.appendChild(script);
  });
  // A failed load may be tried again on the next opening.
  graphviz.catch(() => { graphviz = null; });
  return graphviz;
}

// pane: the <details> of the map; target: where the SVG goes; getKit: the
// kit's worker (kit-client.js); onScreen(name): a screen's node was clicked.
export function createMapPane({ pane, target, note, getKit, onScreen }) {
  let game = null;       // { files, sourceMap } of the last good build
  let drawn = null;      // the game last drawn, or tried and found wanting
  let draws = 0;
  let drawing = false;

  function say(text) { note.textContent = text; }

  async function draw() {
    if (!pane.open || !game || game === drawn || drawing) return;
    drawing = true;
    try {
      if (!window.Viz) say('Loading Graphviz\u2026');
      const viz = await loadGraphviz();
      // Builds that came while Graphviz loaded: the latest one is drawn.
      const shown = game;
      drawn = shown;
      const map = await getKit().worldMap(shown.files, shown.sourceMap);
      if (!map.ok) {
        say('No map: ' + map.messages.trim());
        return;
      }
      // Each screen with its picture, as the desktop's SVG shows it; the
      // pictures go into the SVG itself, as the desktop's do.
      const result = viz.render(map.pictured, { format: 'svg',
        images: map.images.map(({ name, width, height }) => ({ name, width, height })) });
      if (result.status !== 'success') {
        say('Graphviz could not lay the map out: ' + result.errors.map((e) => e.message).join('; '));
        return;
      }
      const svg = new DOMParser().parseFromString(result.output, 'image/svg+xml').documentElement;
      const data = new Map(map.images.map((i) => [i.name, 'data:image/png;base64,' + base64(i.bytes)]));
      for (const image of svg.querySelectorAll('image')) {
        for (const attribute of ['href', 'xlink:href']) {
          const name = image.getAttribute(attribute);
          if (name && data.has(name)) image.setAttribute(attribute, data.get(name));
        }
      }
      for (const node of svg.querySelectorAll('g.node')) {
        const id = node.querySelector('title');
        // The node's first text is the screen's name, in bold.
        const name = node.querySelector('text');
        if (!id || !/^screen\d+$/.test(id.textContent) || !name) continue;
        node.classList.add('screen');
        node.addEventListener('click', () => onScreen(name.textContent));
      }
      target.replaceChildren(svg);
      draws++;
      say('');
    } catch (e) {
      say('No map: ' + e.message);
      return;
    } finally {
      drawing = false;
    }
    // A build that came while this one was drawn.
    if (game !== drawn) draw();
  }

  pane.addEventListener('toggle', () => { draw(); });

  return {
    // After each good build; drawn now when the pane is open, else when it
    // is next opened.
    built(files, sourceMap) {
      game = { files, sourceMap };
      draw();
    },
    draws: () => draws,
  };
}
