// sw.js - the page's service worker: it keeps a copy of the page's files, so that a
// visit with no network starts as one with it. CMake writes the release version into
// the cache's name; a new release's worker fills its own cache and drops the old.
//
// Every request still goes to the network first, so a served page is always the
// current one; the copy answers only when the network cannot.
'use strict';

const CACHE = 'kob-invitation-@PROJECT_VERSION@';
const FILES = ['./', 'index.html', 'page.css', 'page.js', 'manifest.webmanifest', 'intro.js',
               'intro.wasm', 'gfx/colormask.fs', 'gfx/actors.png', 'gfx/kob.png', 'gfx/mask.png',
               'gfx/16x_bubble.png', 'sfx/100.ogg'];

self.addEventListener('install', (event) => {
  // A file that cannot be had now is left out; the rest are still kept.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) => cache.add(file).catch(() => {}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('kob-invitation-') &&
                                                        name !== CACHE)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // What the network gives is kept for the next visit with none.
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy)).catch(() => {});
    }
    return response;
  }, (error) => caches.open(CACHE)
    .then((cache) => cache.match(request, {ignoreSearch: request.mode === 'navigate'}))
    .then((kept) => kept || Promise.reject(error))));
});
