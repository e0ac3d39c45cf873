// The page's service worker: every file of one build (the list and the version are written in
// by make web), kept in one cache so a second visit starts without the network. A new build is a
// new cache; the old one goes when the new one is complete. Answers get the isolation headers
// the game's threads need, so the page works offline and on hosts that do not send them.
"use strict";
const VERSION = "__VERSION__";
const FILES = __FILES__;
const CACHE = "wavestrike-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("wavestrike-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.type === "opaque") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page's own files: this build's copy first (the page's options are in its query string).
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request))
      .then(isolated));
});
