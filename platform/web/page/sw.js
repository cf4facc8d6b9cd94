// The page's files kept for a visit without a network: each comes from the network while
// it answers (so a new build shows at once) and from this copy when it does not.
const CACHE = "longshot-page";
const FILES = ["./", "index.html", "longshot.js", "longshot.wasm", "longshot.data",
               "manifest.webmanifest", "icon.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  // Only the page's own files: the data server's lists and clips are the kit's to cache.
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() => caches.match(event.request, { ignoreSearch: true })
                       .then((kept) => kept || Response.error())));
});
