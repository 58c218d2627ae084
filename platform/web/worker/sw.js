// Keeps the site for playing offline. Online, every file comes from the
// server as if there were no worker, so a new build is what the next visit
// gets; a server that is gone, or slow to answer the page itself, gives the
// one build kept here instead, and the browser looks for a new worker in the
// background. A build is kept whole under a name of its own and takes over
// only once all of its files are in, so a page never gets some files of one
// build and some of another. The site's build puts `Build` (made from every
// file's contents) and `Files` (each file's SHA-256) in front of this.
'use strict';

const Kept = 'yuletrain-' + Build;
// How long the page itself may keep a player waiting on the network when a
// build is kept.
const PatienceMs = 3000;

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A file of this build: the copy the page has just loaded where the
// browser still holds it, else the server's; either only when it is this
// build's, byte for byte.
async function fileOfThisBuild(name) {
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetch(name, { cache });
    if (response.ok && await sha256(response) === Files[name]) return response;
  }
  throw new Error(`${name} is not this build's: the server has another one now`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(Files);
    const responses = await Promise.all(names.map(fileOfThisBuild));
    const cache = await caches.open(Kept);
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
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

// ?seed=<n> and the like choose nothing among the files.
const kept = (request) => caches.match(request, { cacheName: Kept, ignoreSearch: true });

// The pages answered from the kept build: their files come from it too.
const keptPages = new Set();

const after = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page from the network, unless it is slow and a build is kept.
async function page(event) {
  const network = Promise.resolve(event.preloadResponse).then((r) => r || fetch(event.request));
  network.catch(() => {});
  const first = await Promise.race([network, after(PatienceMs)]).catch(() => undefined);
  if (first) return first;
  const copy = await kept(event.request);
  if (!copy) return network;
  // A page rarely lives through a hundred loads of others.
  if (keptPages.size > 100) keptPages.clear();
  if (event.resultingClientId) keptPages.add(event.resultingClientId);
  return copy;
}

async function file(event) {
  if (keptPages.has(event.clientId)) {
    const copy = await kept(event.request);
    if (copy) return copy;
  }
  try {
    return await fetch(event.request);
  } catch (offline) {
    const copy = await kept(event.request);
    if (copy) return copy;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? page(event) : file(event));
});
