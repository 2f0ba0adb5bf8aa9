// The page's offline copy. Every file of one build goes into one cache named
// by the build, fetched whole and checked against the build's hashes before
// any of it is stored; the next build's copy replaces it, so an old module
// never meets a new script.
'use strict';
const BUILD = '@VERSION@';
const CACHE = 'pc89-' + BUILD;
// [address, integrity] of each file of the build, written in by web/stamp.js.
const FILES = @FILES@;
// Past this the page is taken from the copy: a network too slow to answer.
const kNetworkWaitMs = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // A file of another build (one put on the server meanwhile) fails its
    // check, and with it this install, which is tried again at the next load.
    const responses = await Promise.all(FILES.map(async ([path, integrity]) => {
      // A versioned address names its build, so the copy the page just
      // fetched will do; any other is asked of the server afresh.
      const cache = path.includes('?v=') ? 'default' : 'no-cache';
      const response = await fetch(new Request(path, { cache, integrity }));
      if (!response.ok) throw new Error(path + ': ' + response.status);
      return [path, response];
    }));
    const cache = await caches.open(CACHE);
    await Promise.all(responses.map(([path, response]) => cache.put(path, response)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('pc89-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page asks which build it is controlled by: it is stored for use
// without a network only when that is its own.
self.addEventListener('message', (event) => {
  if (event.data === 'build?' && event.source) event.source.postMessage({ build: BUILD });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? page(request) : file(request));
});

// The page from the network while there is one, so that a new build shows
// at the next load; else (no network, or a server that fails) this build's
// copy, whatever the address asks for.
async function page(request) {
  const copy = () => caches.match('index.html', { cacheName: CACHE });
  try {
    const response = await new Promise((resolve, reject) => {
      setTimeout(() => reject(new Error('no answer')), kNetworkWaitMs);
      fetch(request).then(resolve, reject);
    });
    return response.ok ? response : (await copy()) || response;
  } catch {
    return (await copy()) || Response.error();
  }
}

// The page's files by their build's address: from the copy, else the network.
// (Looked up without opening the cache, which would make an empty one anew
// after the next build has dropped it.)
async function file(request) {
  return (await caches.match(request, { cacheName: CACHE })) || fetch(request);
}
