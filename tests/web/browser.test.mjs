// The browser build in headless Chromium with a phone's profile (390 x 844 CSS pixels,
// device pixel ratio 3, touch): the same runs as the native program, stored settings
// across a reload, and a browser that refuses IndexedDB.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve, launch, play } from "./harness.mjs";

const pageDir = process.env.LONGSHOT_PAGE;
const native = process.env.LONGSHOT_NATIVE;  // build/longshot, for the reference runs
let server, root;

before(async () => {
  assert.ok(pageDir, "LONGSHOT_PAGE names the built page's folder");
  ({ server, root } = await serve(pageDir));
});
after(() => server.close());

const progression = (lines) => lines.filter((l) => l.startsWith("progression "));

function nativeRun(args) {
  const dir = mkdtempSync(join(tmpdir(), "longshot-native-"));
  return execFileSync(native, ["--headless", "--data-dir", dir, ...args], { stdio: ["ignore", "pipe", "ignore"] })
    .toString()
    .split("\n");
}

test("the bot plays the tutorial and three stages as the native program does", { skip: !native }, async () => {
  const context = await launch();
  try {
    const { lines } = await play(context, root + "?bot=perfect&seed=7&stages=3");
    const expected = progression(nativeRun(["--bot", "perfect", "--seed", "7", "--stages", "3"]));
    assert.ok(expected.length >= 7, expected.join("\n"));
    assert.deepEqual(progression(lines), expected);
    assert.ok(lines.some((l) => l.includes("the game 1170x2532")), "the canvas is 390x844 CSS px at DPR 3");
  } finally {
    await context.close();
  }
});

test("a reload starts at the stored stage", async () => {
  const context = await launch();
  try {
    const first = await play(context, root + "?bot=perfect&seed=7&stages=2");
    assert.deepEqual(progression(first.lines).slice(-1), ["progression Start Stage 2"]);
    // The last change reaches IndexedDB a moment after the run ends.
    await first.page.waitForTimeout(1500);
    await first.page.close();
    const again = await play(context, root + "?bot=perfect&seed=7&stages=1",
                             { until: (l) => l.startsWith("progression Start") });
    assert.equal(progression(again.lines)[0], "progression Start Stage 2");
    assert.ok(!again.lines.some((l) => l.includes("IndexedDB")), again.lines.join("\n"));
  } finally {
    await context.close();
  }
});

test("a browser that refuses IndexedDB still plays, with settings for the visit, said once", async () => {
  const context = await launch();
  try {
    const refuse = (page) => page.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", {
        get() {
          return { open() { throw new DOMException("refused", "SecurityError"); } };
        },
      });
    });
    const { lines } = await play(context, root + "?bot=perfect&seed=7&stages=1", { before: refuse });
    assert.deepEqual(progression(lines).slice(0, 3),
                     ["progression Start Stage 1", "progression Complete Stage 0", "progression Start Stage 1"]);
    assert.equal(lines.filter((l) => l.includes("refuses stored data (IndexedDB)")).length, 1);
  } finally {
    await context.close();
  }
});

test("the template game plays its three levels with its bot", async () => {
  const context = await launch();
  try {
    const { lines } = await play(context, root + "?game=template&bot=perfect&seed=7&stages=3");
    assert.ok(lines.some((l) => l.includes("the bot won 3 and lost 0 levels")), lines.slice(-10).join("\n"));
    if (native) {
      const expected = nativeRun(["--game", "template", "--bot", "perfect", "--seed", "7", "--stages", "3"]);
      assert.deepEqual(progression(lines), progression(expected));
    }
  } finally {
    await context.close();
  }
});
