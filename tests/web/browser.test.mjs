// The browser build in headless Chromium with a phone's profile (390 x 844 CSS pixels,
// device pixel ratio 3, touch): the same runs as the native program, a finger's drag,
// stored settings across a reload, a browser that refuses IndexedDB and Web Audio, the
// same picture as the desktop window, and the cross-promotion panel against a data
// server that is there, gone or hostile.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve, launch, newPhone, play, probe } from "./harness.mjs";

const pageDir = process.env.LONGSHOT_PAGE;
const native = process.env.LONGSHOT_NATIVE;  // build/longshot, for the reference runs
const dataServer = process.env.LONGSHOT_DATA_SERVER;  // build/longshot_test_data_server
let server, root, browser;

before(async () => {
  assert.ok(pageDir, "LONGSHOT_PAGE names the built page's folder");
  ({ server, root } = await serve(pageDir));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server.close();
});

const progression = (lines) => lines.filter((l) => l.startsWith("progression "));

function nativeRun(args) {
  const dir = mkdtempSync(join(tmpdir(), "longshot-native-"));
  return execFileSync(native, ["--headless", "--data-dir", dir, ...args], { stdio: ["ignore", "pipe", "ignore"] })
    .toString()
    .split("\n");
}

// Runs `body(context)` in a fresh phone context, closed afterwards.
async function withPhone(body, overrides) {
  const context = await newPhone(browser, overrides);
  try {
    return await body(context);
  } finally {
    await context.close();
  }
}

let reference;  // the native program's progression lines for the bot's three stages
function referenceLines() {
  reference ??= progression(nativeRun(["--bot", "perfect", "--seed", "7", "--stages", "3"]));
  return reference;
}

test("the bot plays the tutorial and three stages as the native program does", { skip: !native }, () =>
  withPhone(async (context) => {
    const { lines } = await play(context, root + "?bot=perfect&seed=7&stages=3");
    const expected = referenceLines();
    assert.ok(expected.length >= 7, expected.join("\n"));
    assert.deepEqual(progression(lines), expected);
    assert.ok(lines.some((l) => l.includes("the game 1170x2532")), "the canvas is 390x844 CSS px at DPR 3");
  }));

// Headless Chromium lets any page sound at once; a phone's browser keeps Web Audio
// suspended until the player's first gesture. This makes the page's contexts do so,
// on the browser's own record of the gesture (navigator.userActivation).
function soundAfterGesture(page) {
  return page.addInitScript(() => {
    const Real = window.AudioContext;
    const realState = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, "state").get;
    window.AudioContext = function (...args) {
      const context = new Real(...args);
      let allowed = false;
      context.suspend();
      Object.defineProperty(context, "state", { get: () => (allowed ? realState.call(context) : "suspended") });
      const resume = context.resume.bind(context);
      context.resume = () => {
        if (!navigator.userActivation.isActive) return Promise.reject(new DOMException("no gesture", "NotAllowedError"));
        allowed = true;
        return resume().then(() => context.dispatchEvent(new Event("statechange")));
      };
      return context;
    };
  });
}

test("a finger's drag raises the scope, turns the view and fires on release; the first touch starts the sound",
  () => withPhone(async (context) => {
    const { page, lines } = await play(context, root + "?seed=7",
                                       { until: (l) => l.startsWith("progression Start"), before: soundAfterGesture });
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    // The start-up logo goes after a few seconds; then the tutorial's targets stand still.
    let seen = await probe(page);
    for (let i = 0; i < 100 && !(seen.time > 4 && seen.target); i++) {
      await page.waitForTimeout(100);
      seen = await probe(page);
    }
    assert.ok(seen.target, JSON.stringify(seen));
    assert.equal(seen.audio.sounding, false, "no sound before a gesture");
    const alive = seen.alive;
    const wide = seen.fieldOfView;

    // Down on the crosshair: the scope comes up (the view narrows).
    let [x, y] = seen.crosshair;
    await touch("touchStart", x, y);
    await page.waitForTimeout(800);
    let p = await probe(page);
    assert.ok(p.fieldOfView < wide / 2, `the scope is up: ${wide} -> ${p.fieldOfView} degrees`);
    const before = p.target;

    // Aim as a player does: move the finger, watch how far the target moves on the
    // screen, and go on until it sits under the crosshair.
    const gain = [0, 0];
    for (let i = 0; i < 150; i++) {
      p = await probe(page);
      const error = [p.crosshair[0] - p.target[0], p.crosshair[1] - p.target[1]];
      if (Math.hypot(...error) < 1.5) break;
      const step = [0, 0];
      for (const axis of [0, 1]) {
        if (gain[axis] === 0) {
          if (Math.abs(error[axis]) > 0.5) step[axis] = 2;
        } else {
          step[axis] = Math.max(-20, Math.min(20, (error[axis] / gain[axis]) * 0.7));
        }
      }
      x += step[0];
      y += step[1];
      await touch("touchMove", x, y);
      await page.waitForTimeout(200);
      const q = await probe(page);
      for (const axis of [0, 1]) {
        if (Math.abs(step[axis]) < 0.3) continue;
        const g = (q.target[axis] - p.target[axis]) / step[axis];
        if (Math.abs(g) > 0.05) gain[axis] = g;
      }
    }
    const aimed = await probe(page);
    assert.ok(Math.hypot(aimed.target[0] - before[0], aimed.target[1] - before[1]) > 50, "the view turned");
    assert.ok(Math.hypot(aimed.crosshair[0] - aimed.target[0], aimed.crosshair[1] - aimed.target[1]) < 3,
              JSON.stringify(aimed));

    await touch("touchEnd");
    await page.waitForTimeout(1500);
    const after = await probe(page);
    assert.equal(after.alive, alive - 1, "the shot killed the target");
    assert.equal(after.audio.sounding, true, "the touch started the sound");
    assert.equal(lines.filter((l) => l === "audio: sound is on").length, 1, lines.join("\n"));
  }));

test("a reload starts at the stored stage", () =>
  withPhone(async (context) => {
    const first = await play(context, root + "?bot=perfect&seed=7&stages=2");
    assert.deepEqual(progression(first.lines).slice(-1), ["progression Start Stage 2"]);
    // The last change reaches IndexedDB a moment after the run ends.
    await first.page.waitForTimeout(1500);
    await first.page.close();
    const again = await play(context, root + "?bot=perfect&seed=7&stages=1",
                             { until: (l) => l.startsWith("progression Start") });
    assert.equal(progression(again.lines)[0], "progression Start Stage 2");
    assert.ok(!again.lines.some((l) => l.includes("IndexedDB")), again.lines.join("\n"));
  }));

test("a visit without a network starts from the page's offline copy", () =>
  withPhone(async (context) => {
    const until = (l) => l.startsWith("progression Start");
    const first = await play(context, root + "?bot=perfect&seed=7&stages=1", { until });
    // The copy is made when the page's worker is installed; ready means it is active.
    const ready = await first.page.evaluate(() => Promise.race([
      navigator.serviceWorker.ready.then(() => true),
      new Promise((ok) => setTimeout(() => ok(false), 20000))]));
    assert.ok(ready, "the page's worker never became active:\n" + first.lines.join("\n"));
    await first.page.close();
    await context.setOffline(true);
    const again = await play(context, root + "?bot=perfect&seed=7&stages=1", { until });
    assert.equal(progression(again.lines).length, 1, again.lines.join("\n"));
    await context.setOffline(false);
  }));

test("a browser that refuses IndexedDB and Web Audio still plays, silent, with settings for the visit", () =>
  withPhone(async (context) => {
    const refuse = (page) => page.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", {
        get() {
          return { open() { throw new DOMException("refused", "SecurityError"); } };
        },
      });
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    const { lines } = await play(context, root + "?bot=perfect&seed=7&stages=1", { before: refuse });
    assert.deepEqual(progression(lines).slice(0, 3),
                     ["progression Start Stage 1", "progression Complete Stage 0", "progression Start Stage 1"]);
    assert.equal(lines.filter((l) => l.includes("refuses stored data (IndexedDB)")).length, 1);
    assert.equal(lines.filter((l) => l.includes("no Web Audio, so the game runs silent")).length, 1,
                 lines.join("\n"));
  }));

test("the template game plays its three levels with its bot", () =>
  withPhone(async (context) => {
    const { lines } = await play(context, root + "?game=template&bot=perfect&seed=7&stages=3");
    assert.ok(lines.some((l) => l.includes("the bot won 3 and lost 0 levels")), lines.slice(-10).join("\n"));
    if (native) {
      const expected = nativeRun(["--game", "template", "--bot", "perfect", "--seed", "7", "--stages", "3"]);
      assert.deepEqual(progression(lines), progression(expected));
    }
  }));

// The desktop window's frames under a virtual X display, at the page's size.
function nativeFrames(times, size) {
  const dir = mkdtempSync(join(tmpdir(), "longshot-frames-"));
  execFileSync("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", native, "--bot", "perfect", "--seed", "7",
                            "--size", size, "--data-dir", dir, "--screenshot-at", times.join(","),
                            "--screenshot-dir", join(dir, "frames"),
                            "--max-seconds", String(Math.max(...times) + 0.1)],
               { stdio: "ignore", timeout: 120000 });
  return Object.fromEntries(times.map((t) => [t, "data:image/png;base64," +
    readFileSync(join(dir, "frames", `frame-${t}.png`)).toString("base64")]));
}

const hasXvfb = (() => {
  try {
    execFileSync("sh", ["-c", "command -v xvfb-run"]);
    return true;
  } catch {
    return false;
  }
})();

// Mean difference per pixel and channel (0 to 255) of two same-sized PNG addresses.
function meanDifference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const load = (src) => new Promise((ok, fail) => {
      const image = new Image();
      image.onload = () => ok(image);
      image.onerror = () => fail(new Error("not an image"));
      image.src = src;
    });
    const pixels = (image) => {
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height)
      return `sizes differ: ${ia.width}x${ia.height} and ${ib.width}x${ib.height}`;
    const [pa, pb] = [pixels(ia), pixels(ib)];
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4)
      sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    return sum / ((pa.length / 4) * 3);
  }, [a, b]);
}

// The two windows rasterise the same triangles (SwiftShader in the browser, Mesa's llvmpipe
// on the desktop) and the same glyph outlines (stb_truetype and FreeType, which place and
// smooth them a little differently), so they differ along edges and inside text: under 1
// of 255 when measured, most of it in the text. A frame a second earlier, with the view
// turned and the targets moved, differs by several times the bound.
const kSamePicture = 3;

test("stage 1 at 24 s of game time is the desktop window's picture", { skip: !native || !hasXvfb }, () =>
  withPhone(async (context) => {
    const { page } = await play(context, root + "?bot=perfect&seed=7&screenshot-at=24",
                                { until: (l) => l === "longshot: took the frame at 24 s" });
    const frame = await page.evaluate(() => window.longshotFrames["24"]);
    const desktop = nativeFrames([23, 24], "540x960");
    const same = await meanDifference(page, frame, desktop[24]);
    const earlier = await meanDifference(page, frame, desktop[23]);
    console.log(`# the browser's frame differs from the window's by ${same}, from a second earlier by ${earlier}`);
    assert.equal(typeof same, "number", same);
    assert.ok(same < kSamePicture, `the same frame differs by ${same}`);
    assert.ok(earlier > kSamePicture, `a second earlier differs by only ${earlier}`);
  }, { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 }));

// A data server for the page: longshot_test_data_server serving `folder` (with `faults`)
// until stop(); its program is a `cat` that ends when the test closes its input.
async function startDataServer(folder, faults = []) {
  const child = spawn(dataServer, ["--folder", folder, ...faults.flatMap((f) => ["--fault", f]),
                                   "--seconds", "900", "--", "cat"], { stdio: ["pipe", "ignore", "pipe"] });
  let said = "";
  const url = await new Promise((ok, fail) => {
    child.stderr.on("data", (d) => {
      said += d;
      const m = said.match(/ at (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) ok(m[1]);
    });
    child.on("exit", (code) => fail(new Error(`the data server ended (${code}): ${said}`)));
  });
  const stop = () => new Promise((ok) => {
    child.on("exit", ok);
    child.stdin.end();
  });
  return { url, stop };
}

test("the cross-promotion panel: shown from a data server; a dead or hostile one changes nothing else",
  { skip: !native || !dataServer }, async () => {
    const work = mkdtempSync(join(tmpdir(), "longshot-served-"));
    execFileSync(dataServer, ["--write-demo", join(work, "demo")]);
    // Hostile: a list of junk bytes under a version that always looks new.
    mkdirSync(join(work, "junk", "controller"), { recursive: true });
    writeFileSync(join(work, "junk", "controller", "house_ad_version.txt"), "99.99.99\tnew\n");
    writeFileSync(join(work, "junk", "controller", "house_ad_data.txt"),
                  Buffer.from(Array.from({ length: 200000 }, (_, i) => (i * 7919) % 256)));
    const expected = referenceLines().slice(0, 5);  // the bot's tutorial and stage 1
    const run = (server) => withPhone(async (context) => {
      const { lines } = await play(context, root + "?bot=perfect&seed=7&stages=2&data-server=" +
                                   encodeURIComponent(server));
      assert.deepEqual(progression(lines), expected, lines.slice(-10).join("\n"));
      return lines;
    });

    const demo = await startDataServer(join(work, "demo"));
    let lines;
    try {
      lines = await run(demo.url);
    } finally {
      await demo.stop();
    }
    assert.ok(lines.some((l) => l.includes('HouseAdNative: showing "Roll Ball"')), lines.join("\n"));
    assert.ok(lines.some((l) => l.includes("video is not available in the browser build")), lines.join("\n"));

    // The same address with nothing listening there now.
    lines = await run(demo.url);
    assert.ok(!lines.some((l) => l.includes("HouseAdNative: showing")), lines.join("\n"));

    const junk = await startDataServer(join(work, "junk"));
    try {
      lines = await run(junk.url);
    } finally {
      await junk.stop();
    }
    assert.ok(!lines.some((l) => l.includes("HouseAdNative: showing")), lines.join("\n"));
  });
