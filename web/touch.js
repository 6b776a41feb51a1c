// The game on a touch screen: a line to type into, which brings up the
// system keyboard, and buttons for the keys a phone lacks. page.js attaches
// it and tells it what the game prints and when the game waits.
//
// A soft keyboard sends text through input events, often with no usable key
// event at all, so the line is read by what its value became: what was
// taken away goes to the game as Backspaces, what was added as its letters.
// The line then shows what the game has on its command line (letters it
// can type, no more than fit), so that the two stay in step.
'use strict';

(function () {
  const CONTRACTS = window.VeldraskContracts;
  const FIRST = CONTRACTS.LETTERS.FIRST, LAST = CONTRACTS.LETTERS.LAST;
  // The game answers a character past its last letter with the wrong-key
  // beep, as it does the keyboard's '{': one stands in for each character
  // the game has no letter for.
  const NO_LETTER = String.fromCharCode(LAST + 1);
  // A paste goes in as fast as the game takes it; past a line and a half
  // (the game beeping for all beyond its line) the rest is left out.
  const TYPED_QUEUE_MAX = 2 * CONTRACTS.LINE_LETTERS;
  const KEY_QUEUE_MAX = 16;
  const SHOWN_KEY = 'veldrask.keys';  // the player's choice to see the buttons, or not

  // Typographic forms a phone's keyboard puts in for the plain ones.
  const PLAIN = new Map([['\u2018', "'"], ['\u2019', "'"], ['\u201A', "'"], ['\u201C', '"'], ['\u201D', '"'],
    ['\u201E', '"'], ['\u2013', '-'], ['\u2014', '-'], ['\u2212', '-'], ['\u00A0', ' ']]);

  // The game's letters for text: accents dropped, typographic forms made
  // plain; null for each character the game has no letter for.
  function lettersOf(text) {
    const out = [];
    for (const ch of text.normalize('NFKD')) {
      if (/\p{M}/u.test(ch)) continue;
      const plain = PLAIN.get(ch) || ch;
      const code = plain.charCodeAt(0);
      out.push(plain.length === 1 && code >= FIRST && code <= LAST ? plain : null);
    }
    return out;
  }

  const named = (name) => ({ code: name, key: name, modifiers: 0 });
  const BUTTONS = {
    help: { label: 'Help', key: named('F1'), title: 'F1: the game\'s help' },
    items: { label: 'Items', key: named('F5'), title: 'F5: what you carry' },
    menu: { label: 'Menu', key: named('Escape'), title: 'Esc: the options menu' },
    save: { label: 'Save', key: named('F7'), title: 'F7: save the game' },
    load: { label: 'Load', key: named('F8'), title: 'F8: load a saved game' },
    undo: { label: 'Undo', key: named('F9'), title: 'F9: take back the last command' },
    up: { label: 'Up', key: named('ArrowUp'), title: 'Up: the marker up, or the line typed before' },
    down: { label: 'Down', key: named('ArrowDown'), title: 'Down: the marker down, or the next line typed' },
    enter: { label: 'Enter', key: named('Enter'), title: 'Enter' },
  };
  // Which buttons each wait of the game gets: a menu (the title, the
  // options, a list of saves) is moved through and chosen from; a
  // conversation takes its answer digits, and the keys that open boxes over
  // it; the command line (and a box waiting for any key) all of them.
  const SHOWN = {
    line: ['help', 'items', 'menu', 'save', 'load', 'undo', 'up', 'down', 'enter'],
    menu: ['up', 'down', 'enter'],
    answer: ['help', 'items', 'menu', 'save', 'load', 'undo'],
  };

  function attach(page) {
    const $ = (id) => document.getElementById(id);
    const input = $('type-line');
    const row = $('keys');
    const toggle = $('show-keys');
    const state = {
      mode: 'line',   // what the game waits for: 'line', 'menu' or 'answer'
      heardMode: 'line',  // what its text since the last key says it will wait for
      answers: 0,     // the answers of the conversation just shown
      sent: '',       // the letters typed into the line, as the game has them
      lastPointer: '',
    };

    // ---- buttons -------------------------------------------------------------

    function button(label, key, title, name) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.title = title;
      b.dataset.key = name;
      // A tap leaves the focus where it was: with the typing line, so that
      // the keyboard stays up.
      b.addEventListener('pointerdown', (ev) => ev.preventDefault());
      b.addEventListener('click', () => {
        press(key);
        if (document.activeElement !== input) page.stage.focus();
      });
      return b;
    }

    const buttons = new Map();
    for (const [name, b] of Object.entries(BUTTONS)) buttons.set(name, button(b.label, b.key, b.title, name));
    const digits = [];
    for (let n = 1; n <= 9; ++n) {
      const d = button(String(n), { code: 'Digit' + n, key: String(n), modifiers: 0 }, 'Answer ' + n, 'answer' + n);
      d.setAttribute('aria-label', 'Answer ' + n);
      digits.push(d);
    }

    function show() {
      const wanted = SHOWN[state.mode].map((name) => buttons.get(name));
      if (state.mode === 'answer') wanted.unshift(...digits.slice(0, state.answers));
      const same = wanted.length === row.children.length && wanted.every((b, i) => row.children[i] === b);
      if (!same) row.replaceChildren(...wanted);
      row.dataset.mode = state.mode;
    }

    // ---- what the game waits for ------------------------------------------------

    // Told by the lines the game prints: a marker is a menu, the item Enter
    // chose leaves it, a run of lines "1)", "2)", ... is a conversation's
    // answers, and anything printed after them means they are not waited for.
    function heard(kind, text) {
      if (kind === 'mark') {
        state.heardMode = 'menu';
      } else if (kind === 'chosen' || kind === 'command' || kind === 'game') {
        state.heardMode = kind === 'game' ? 'menu' : 'line';
        state.answers = 0;
      } else if (kind === 'story') {
        const m = /^([1-9])\)/.exec(text);
        if (m && Number(m[1]) === state.answers + 1) {
          state.answers++;
          state.heardMode = 'answer';
        } else if (!m || state.heardMode !== 'answer') {
          state.answers = 0;
          if (state.heardMode === 'answer') state.heardMode = 'line';
        }
      }
    }

    function waiting() {
      state.mode = state.heardMode;
      show();
    }

    function started() {
      state.heardMode = 'menu';
      state.answers = 0;
      clearLine();
    }

    // A key out of a menu or a conversation leaves it, unless what the game
    // prints next says otherwise; Up and Down move within it.
    function press(key, limit = KEY_QUEUE_MAX) {
      if (!page.giveKey(key, limit)) return false;
      if (key.code === 'ArrowUp' || key.code === 'ArrowDown') {
        if (state.heardMode === 'line') clearLine();  // the game shows a line typed before
      } else if (key.code === 'Enter') {
        clearLine();
      }
      if (state.heardMode !== 'line' && key.code !== 'ArrowUp' && key.code !== 'ArrowDown') {
        state.heardMode = 'line';
        state.answers = 0;
      }
      return true;
    }

    // ---- the typing line --------------------------------------------------------

    function clearLine() {
      state.sent = '';
      input.value = '';
    }

    const typed = (ch) => ({ code: '', key: ch, modifiers: 0 });

    // The line's new value against what the game has: the common start stays,
    // the rest of the game's line is rubbed out and the rest of the value
    // typed. In a menu or a conversation each character is a key of its own,
    // and the line stays empty.
    function onInput(ev) {
      const value = input.value;
      const atLine = state.heardMode === 'line';
      let kept = 0;
      if (atLine) {
        while (kept < value.length && kept < state.sent.length && value[kept] === state.sent[kept]) kept++;
        for (let i = state.sent.length; i > kept; --i) press(named('Backspace'), TYPED_QUEUE_MAX);
      }
      let line = atLine ? state.sent.slice(0, kept) : '';
      for (const letter of lettersOf(value.slice(kept))) {
        if (!press(typed(letter === null ? NO_LETTER : letter), TYPED_QUEUE_MAX)) break;
        if (letter !== null && atLine && line.length < CONTRACTS.LINE_LETTERS) line += letter;
      }
      state.sent = line;
      // Not while a word is being composed: the input method owns the value.
      if (input.value !== state.sent && !(ev && ev.isComposing)) input.value = state.sent;
    }

    input.addEventListener('input', onInput);
    input.addEventListener('compositionend', () => onInput(null));
    // Keys with a value of their own (a hardware keyboard, Enter on a soft
    // one) go on to the page, which gives them to the game; what changes the
    // line's text is the line's, and reaches the game through onInput.
    input.addEventListener('keydown', (ev) => {
      if (ev.isComposing || ev.key === 'Process' || ev.key === 'Unidentified' || ev.key === 'Dead') {
        ev.stopPropagation();
        return;
      }
      const text = ev.key.length === 1 && !ev.ctrlKey && !ev.altKey && !ev.metaKey;
      if (text || (ev.key === 'Backspace' && input.value !== '') || ev.key === 'Delete' ||
          ev.key === 'ArrowLeft' || ev.key === 'ArrowRight' || ev.key === 'Home' || ev.key === 'End') {
        ev.stopPropagation();
        return;
      }
      if (ev.key === 'Enter' || ev.key === 'ArrowUp' || ev.key === 'ArrowDown') clearLine();
    });

    // A tap on the game brings up the keyboard; a click of a mouse leaves the
    // keyboard with the game as it always has.
    page.stage.addEventListener('pointerdown', (ev) => { state.lastPointer = ev.pointerType; });
    page.stage.addEventListener('click', () => {
      if (state.lastPointer === 'touch' || state.lastPointer === 'pen') input.focus();
    });

    // ---- showing the buttons ----------------------------------------------------

    const touchScreen = window.matchMedia('(any-pointer: coarse)');
    function shownChoice() {
      try {
        const saved = localStorage.getItem(SHOWN_KEY);
        if (saved === 'on' || saved === 'off') return saved === 'on';
      } catch (e) {
        // storage turned off: as the screen is
      }
      return null;
    }
    function showPanel() {
      const choice = shownChoice();
      const on = choice === null ? touchScreen.matches : choice;
      document.body.classList.toggle('touch', on);
      toggle.setAttribute('aria-pressed', String(on));
      toggle.textContent = 'Keys: ' + (on ? 'shown' : 'hidden');
    }
    toggle.addEventListener('click', () => {
      const on = !document.body.classList.contains('touch');
      try {
        localStorage.setItem(SHOWN_KEY, on ? 'on' : 'off');
      } catch (e) {
        // not kept, but still in effect
      }
      showPanel();
      page.stage.focus();
    });
    touchScreen.addEventListener('change', showPanel);
    showPanel();
    show();

    return { heard, waiting, started };
  }

  window.VeldraskTouch = { attach };
})();
