// The page's service worker: every file of the page and its game, kept in
// a cache named after their contents, and served from there first. A new
// version of the page is a new worker (web/build writes VERSION and FILES
// into it): it fills a cache of its own while the old page plays, takes
// over at once and drops the old cache, so that the next visit gets it.
'use strict';

const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
// One site may hold several pages (a game's page, the studio's): each
// keeps to the caches of its own scope.
const PREFIX = 'veldrask ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (ev) => {
  ev.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (ev) => {
  ev.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files whatever their query (index.html?game=...); any
// other file of this site (a game the page was pointed at) from the
// network, kept for when there is none.
self.addEventListener('fetch', (ev) => {
  const request = ev.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  ev.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (e) {
      return Response.error();
    }
  })());
});
