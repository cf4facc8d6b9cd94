#!/usr/bin/env python3
"""Writes docs/content-format.md: the hand-written text of tools/docs/content-format.head.md,
then the component types that `longshot --list-types` prints for each game, merged (a type
that several games register is listed once) and grouped by namespace.

    python3 tools/content_format_doc.py --longshot build/longshot --out docs/content-format.md
"""
import argparse
import pathlib
import subprocess
import sys

HEAD = pathlib.Path(__file__).resolve().parent / "docs" / "content-format.head.md"


def sections(text):
    """{namespace heading: {type name: the type's section}} from --list-types output."""
    groups = {}
    group = None
    name = None
    for line in text.splitlines(keepends=True):
        if line.startswith("## "):
            group = groups.setdefault(line[3:].strip(), {})
            name = None
        elif line.startswith("### "):
            if group is None:
                raise ValueError("a type before any namespace heading: " + line.strip())
            name = line[4:].strip()
            group[name] = ""
        elif name is not None:
            group[name] += line
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--longshot", required=True, help="the longshot program")
    parser.add_argument("--out", required=True, help="the page to write")
    parser.add_argument("--games", default="sniper,template", help="games to list, by name")
    args = parser.parse_args()

    merged = {}
    for game in args.games.split(","):
        run = subprocess.run([args.longshot, "--list-types", "--game", game],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("longshot --list-types --game %s exited with %d:\n%s"
                     % (game, run.returncode, run.stderr))
        for group, types in sections(run.stdout).items():
            into = merged.setdefault(group, {})
            for name, body in types.items():
                if name in into and into[name] != body:
                    sys.exit("the games describe %s differently" % name)
                into[name] = body

    # Namespaces in order, the types without one last.
    def group_key(heading):
        return (heading.startswith("Without"), heading)

    out = [HEAD.read_text(encoding="utf-8")]
    for group in sorted(merged, key=group_key):
        out.append("### %s\n\n" % group)
        for name in sorted(merged[group]):
            out.append("#### %s\n%s" % (name, merged[group][name]))
    text = "".join(out).rstrip("\n") + "\n"
    pathlib.Path(args.out).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
