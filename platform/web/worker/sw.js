// Keeps the site for playing offline. Online, every file comes from the
// server as if there were no worker, so a new build is what the next visit
// gets; offline, every file comes from the one build kept here. A build is
// kept whole under a name of its own and takes over only once all of its
// files are in, so a page never gets some files of one build and some of
// another. The site's build puts `Build` (made from every file's contents)
// and `Files` in front of this.
'use strict';

const Kept = 'yuletrain-' + Build;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(Kept);
    // Past the browser's own cache: the files as the server has them now.
    await cache.addAll(Files.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('yuletrain-') && name !== Kept) await caches.delete(name);
    // The page's own request goes out while the worker wakes, not after.
    if (self.registration.navigationPreload) await self.registration.navigationPreload.enable();
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return (await event.preloadResponse) || await fetch(request);
    } catch (offline) {
      // ?seed=<n> and the like choose nothing among the files.
      const kept = await caches.match(request, { cacheName: Kept, ignoreSearch: true });
      if (kept) return kept;
      throw offline;
    }
  })());
});
