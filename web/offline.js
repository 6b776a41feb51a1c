// After one visit the page plays without the network: its service worker
// (sw.js, which web/build writes) keeps every file of the page and its game.
// Where one cannot be registered (a page opened from a file, a game site's
// frame, the studio's pane, a browser without them) the page plays as it
// always has, from the network.
'use strict';

(function () {
  let workers = null;
  try {
    if (window.location.protocol === 'file:' || new URLSearchParams(window.location.search).has('embedded')) return;
    workers = navigator.serviceWorker;  // a sandboxed frame throws here
  } catch (e) {
    return;
  }
  if (!workers) return;
  window.addEventListener('load', () => {
    workers.register('sw.js').catch(() => {});
  });
})();
