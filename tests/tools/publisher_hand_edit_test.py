#!/usr/bin/env python3
"""The publisher's settings file is edited by hand: the writer keeps the edited values (in
its own order, a missing setting given its default), and refuses an unknown setting or a
value of the wrong kind with the file as it was.

    publisher_hand_edit_test.py TOOLS WORK
"""

import json
import os
import shutil
import subprocess
import sys

TOOLS, WORK = sys.argv[1], sys.argv[2]
shutil.rmtree(WORK, ignore_errors=True)
# A copy of the writer in a repository of its own, so the real file stays untouched.
tools = os.path.join(WORK, "repo", "tools")
os.makedirs(tools)
for name in ("content_lib.py", "publisher_content.py"):
    shutil.copy(os.path.join(TOOLS, name), tools)
settings = os.path.join(WORK, "repo", "content", "kit", "resources", "Kit", "Publisher.json")
os.makedirs(os.path.dirname(settings))
failures = []


def run(edited, out):
    with open(settings, "w") as f:
        json.dump(edited, f)
    before = open(settings).read()
    done = subprocess.run([sys.executable, "-B", os.path.join(tools, "publisher_content.py"), out],
                          capture_output=True, text=True)
    return done, before


def check(what, ok):
    if not ok:
        failures.append(what)


# Reordered, one value changed, one setting left out.
out = os.path.join(WORK, "out")
done, _ = run({"supportMail": "help@maker.example", "releaseYear": 2031}, out)
check("the writer ran: " + done.stderr, done.returncode == 0)
written_path = os.path.join(out, "resources", "Kit", "Publisher.json")
written = json.load(open(written_path)) if os.path.exists(written_path) else {}
keys = list(written)
check("the edited mail is kept", written.get("supportMail") == "help@maker.example")
check("the edited year is kept", written.get("releaseYear") == 2031)
check("a setting left out gets its default", written.get("controllerFolder") == "controller")
check("the settings come in the writer's order", keys and keys[0] == "releaseYear"
      and keys[-1] == "supportMail")
# Written back into its own place, the file is what the writer writes: fresh.
done, _ = run(written, os.path.join(WORK, "again"))
again = open(os.path.join(WORK, "again", "resources", "Kit", "Publisher.json")).read()
check("a file in the writer's layout comes back byte for byte", again == open(written_path).read())

for bad, word in (({"supportMial": "x"}, "supportMial"), ({"releaseYear": "2031"}, "releaseYear")):
    # Written into its own folder, as a maker runs it: a refusal must not touch the file.
    done, before = run(bad, os.path.join(WORK, "repo", "content", "kit"))
    check("refused: %s" % bad, done.returncode != 0 and word in done.stderr)
    check("the refused file is left as it was: %s" % bad, open(settings).read() == before)

if failures:
    print("publisher hand edit:\n  " + "\n  ".join(failures), file=sys.stderr)
    sys.exit(1)
print("a hand edit of Publisher.json is kept; a bad one is refused")
