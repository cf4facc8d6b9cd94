// The aiming frame (the busiest stage, scope up, a finger dragging; app/aiming_frames.h)
// in headless Chromium against the native build, in one run, native before and after:
// node bench/web_aiming_bench.mjs [NATIVE_BUILD], with the page built by scripts/web and
// NATIVE_BUILD/bench/aiming_frames_bench (default build/). The same source on both sides.
import { execFileSync } from "node:child_process";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, newPhone, play } from "../tests/web/harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const build = resolve(process.argv[2] ?? join(root, "build"));

const microseconds = (line) => Number(line.match(/takes ([0-9.]+) us/)[1]);

function nativeRun() {
  const line = execFileSync(join(build, "bench", "aiming_frames_bench"), { stdio: ["ignore", "pipe", "ignore"] })
    .toString().trim();
  return { microseconds: microseconds(line), line };
}

async function browserMicroseconds() {
  const { server, root: url } = await serve(join(root, "build-web", "page"));
  const browser = await launch();
  try {
    const context = await newPhone(browser);
    const { lines } = await play(context, url + "?bench=aiming",
                                 { until: (l) => l.startsWith("bench: "), timeoutMs: 120000 });
    const line = lines.find((l) => l.startsWith("bench: "));
    return { microseconds: microseconds(line), line };
  } finally {
    await browser.close();
    server.close();
  }
}

const before = nativeRun();
const web = await browserMicroseconds();
const after = nativeRun();
const native = (before.microseconds + after.microseconds) / 2;
console.log(`native, before: ${before.line}`);
console.log(`browser: ${web.line}`);
console.log(`native, after: ${after.line}`);
console.log(`the browser's aiming frame is ${(web.microseconds / native).toFixed(2)} x native`);
