#!/usr/bin/env python3
"""Draws every screen of the game into data/. Run from anywhere:
    python3 tools/artgen/gen.py [screen ...]
Each screen is checked against the places where the game prints (they must stay blank) before
it is written."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import font  # noqa: E402
from canvas import Canvas  # noqa: E402
from common import *  # noqa: E402,F403
import screens  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


def main(argv):
    names = argv[1:] or sorted(screens.SCREENS)
    drawn = {name: screens.SCREENS[name]() for name in names}
    if screens.PROBLEMS:
        raise SystemExit("\n".join(screens.PROBLEMS))
    for name, c in drawn.items():
        c.check_reserved(name)
        path = os.path.join(DATA, name)
        with open(path, "wb") as f:
            f.write(c.encode())
        print(f"{name}: {c.rows} rows")


if __name__ == "__main__":
    main(sys.argv)
