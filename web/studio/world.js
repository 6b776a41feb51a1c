// The index pane: the kit's page of the game's world (the one
// `veldrask-kit index` writes, from the same code), shown in the studio. Its
// SOURCE:LINE marks become jumps to their lines in the editor. The page is
// the kit's escaped HTML, with no script in it; it is made only while the
// pane is open, once for each good build.

// pane: the <details>; target: where the page goes; getKit: the kit's
// worker (kit-client.js); onLine(n): a line mark was taken.
export function createIndexPane({ pane, target, note, getKit, onLine }) {
  let game = null;   // { files, sourceMap } of the last good build
  let drawn = null;  // the game last drawn, or tried and found wanting
  let draws = 0;

  async function draw() {
    if (!pane.open || !game || game === drawn) return;
    const shown = game;
    drawn = shown;
    let r;
    try {
      r = await getKit().worldIndex(shown.files, shown.sourceMap);
    } catch (e) {
      r = { ok: false, messages: String(e.message || e) };
    }
    // A build that came while the kit made this page: its own is made next.
    if (game !== shown) {
      draw();
      return;
    }
    if (!r.ok) {
      note.textContent = 'No index: ' + r.messages.trim();
      return;
    }
    const page = new DOMParser().parseFromString(r.html, 'text/html');
    const main = page.querySelector('main');
    for (const at of main.querySelectorAll('.at[data-line]')) {
      at.tabIndex = 0;
      at.setAttribute('role', 'link');
      at.title = 'Show line ' + at.dataset.line + ' in the editor';
    }
    // The page's own style is written for its .world-index alone; a div
    // holds it here, since the studio lays out its own main.
    const body = document.createElement('div');
    body.className = main.className;
    body.append(...Array.from(main.childNodes, (n) => document.importNode(n, true)));
    target.replaceChildren(...Array.from(page.querySelectorAll('style'), (s) => document.importNode(s, true)), body);
    draws++;
    note.textContent = '';
  }

  function take(ev) {
    const at = ev.target.closest && ev.target.closest('.at[data-line]');
    if (!at || (ev.type === 'keydown' && ev.key !== 'Enter' && ev.key !== ' ')) return;
    ev.preventDefault();
    onLine(Number(at.dataset.line));
  }
  target.addEventListener('click', take);
  target.addEventListener('keydown', take);
  // The page's own links (a screen, an object) scroll the pane, and leave
  // the studio's address alone.
  target.addEventListener('click', (ev) => {
    const a = ev.target.closest && ev.target.closest('a[href^="#"]');
    if (!a) return;
    ev.preventDefault();
    const to = target.querySelector('[id="' + CSS.escape(a.getAttribute('href').slice(1)) + '"]');
    if (to) to.scrollIntoView({ block: 'start' });
  });
  pane.addEventListener('toggle', draw);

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
