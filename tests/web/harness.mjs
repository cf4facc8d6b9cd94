// Serves the built page on 127.0.0.1 and opens it in headless Chromium through
// playwright-core, with no browser download: the chromium found on PATH (or $CHROMIUM).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

export async function serve(folder) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
    if (path.includes("..")) { res.writeHead(400).end(); return; }
    const file = path === "/" ? "index.html" : path;
    try {
      const body = await readFile(join(folder, file));
      res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { server, root: `http://127.0.0.1:${server.address().port}/` };
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH; set CHROMIUM");
}

// One headless Chromium for a test file; each test opens its own context (fresh
// storage) with newPhone().
export async function launch() {
  const args = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // SwiftShader's GPU process now and then fails to start, and the browser then runs without
  // WebGL for its whole life: such a browser is closed and started again.
  for (let attempt = 1; ; ++attempt) {
    const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
    const page = await browser.newPage();
    const webgl2 = await page.evaluate(() => !!document.createElement("canvas").getContext("webgl2"));
    await page.close();
    if (webgl2 || attempt === 3) return browser;
    console.warn(`chromium started without WebGL 2 (attempt ${attempt}); starting it again`);
    await browser.close();
  }
}

// A phone's profile: 390 x 844 CSS pixels at a device pixel ratio of 3, touch.
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export function newPhone(browser, overrides = {}) {
  return browser.newContext({ ...phone, ...overrides });
}

// What the page's probe reads of the game now (see longshot_probe in app/web_main.cc).
export async function probe(page) {
  return JSON.parse(await page.evaluate(() => UTF8ToString(Module._longshot_probe())));
}

// Opens `url` in `context` and collects the console's lines; `done(line)` ends the wait.
export async function play(context, url, { until = (l) => l === "longshot: the run is over",
                                           timeoutMs = 300000, before } = {}) {
  const page = await context.newPage();
  if (before) await before(page);
  const lines = [];
  let finish, fail;
  const finished = new Promise((ok, no) => ((finish = ok), (fail = no)));
  page.on("console", (msg) => {
    const text = msg.text();
    lines.push(text);
    // Without WebGL 2 the game never starts: nothing more comes.
    if (text.includes("no WebGL 2 in this browser")) fail(new Error(lines.slice(-15).join("\n")));
    if (until(text, lines)) finish();
  });
  // A page that throws is over: nothing more comes.
  page.on("pageerror", (e) => {
    lines.push("pageerror: " + e.message);
    fail(new Error("the page failed; last lines:\n" + lines.slice(-15).join("\n")));
  });
  await page.goto(url);
  let timer;
  const timeout = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error("timed out; last lines:\n" + lines.slice(-15).join("\n"))), timeoutMs);
  });
  try {
    await Promise.race([finished, timeout]);
  } finally {
    clearTimeout(timer);
  }
  return { page, lines };
}
