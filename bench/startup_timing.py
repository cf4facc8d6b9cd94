#!/usr/bin/env python3
"""Start-up of the program to its first stage frame, headless: the wall time of
`PROGRAM --headless --max-seconds 0.07` over RUNS runs (median and spread), its
peak resident memory, and the shared libraries it loads (counted by the dynamic
loader, libraries opened later by the program included).

  bench/startup_timing.py PROGRAM [RUNS]        (20 runs unless told)

Several programs may be given, separated by ",", to measure them side by side:
their runs alternate, so a load on the machine falls on each alike.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ARGS = ["--headless", "--max-seconds", "0.07"]


def run_once(program, data_dir):
    start = time.perf_counter()
    done = subprocess.run([program, *ARGS, "--data-dir", data_dir],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{program} exited with {done.returncode}:\n{done.stderr}")
    return seconds


def loaded_libraries(program, data_dir):
    env = dict(os.environ, LD_DEBUG="files")
    done = subprocess.run([program, *ARGS, "--data-dir", data_dir], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    names = set(re.findall(r"file=(\S+) \[\d+\];\s+(?:needed|dynamically loaded) by",
                           done.stderr))
    return len(names)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    programs = sys.argv[1].split(",")
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    with tempfile.TemporaryDirectory() as data:
        dirs = {}
        for p in programs:
            dirs[p] = os.path.join(data, str(len(dirs)))
            os.makedirs(dirs[p])
            run_once(p, dirs[p])  # first boot writes the stored settings; not measured
        times = {p: [] for p in programs}
        for _ in range(runs):
            for p in programs:
                times[p].append(run_once(p, dirs[p]))
        for p in programs:
            # A fresh process for the peak memory: RUSAGE_CHILDREN keeps the largest child.
            peak = subprocess.run(
                [sys.executable, "-c",
                 "import resource,subprocess,sys;"
                 "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
                 "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                 p, *ARGS, "--data-dir", dirs[p]],
                capture_output=True, text=True).stdout.strip()
            t = sorted(times[p])
            print(f"{p}: median {statistics.median(t) * 1000:.1f} ms "
                  f"(fastest {t[0] * 1000:.1f}, slowest {t[-1] * 1000:.1f}) over {runs} runs; "
                  f"peak resident {int(peak) / 1024:.1f} MiB; "
                  f"{loaded_libraries(p, dirs[p])} shared libraries loaded")


if __name__ == "__main__":
    main()
