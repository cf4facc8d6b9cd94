#!/usr/bin/env python3
"""Writes the game's content under content/: the build list, the interface, main,
tutorial and stage scenes, the resource templates, materials, synthesised sounds
and tiny PNG pictures. Standard library only; the output is the same on every run.
The writers live in the longshot_content package beside this file.

    python3 tools/make_content.py [content-dir]
    python3 tools/make_content.py --table      # prints the README's stage table
"""

import os
import sys

from content_lib import ContentFolder
from longshot_content import stage_table, write_content


def main(argv):
    if len(argv) > 1 and argv[1] == "--table":
        print(stage_table())
        return
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
    write_content(ContentFolder(root))


if __name__ == "__main__":
    main(sys.argv)
