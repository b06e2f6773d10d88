#!/usr/bin/env python3
"""Watches a box of a window until enough of its pixels pass a test.

Usage: watch_box.py WINDOW_ID GO_FILE SECONDS X0 Y0 X1 Y1 CONDITION MORE_THAN

Waits for GO_FILE to exist (so that it is started, and Python loaded, before
what it watches for can happen), then looks at the box again and again until
more than MORE_THAN of its pixels pass CONDITION on r, g, b (exit 0), or
SECONDS went by (exit 1). Prints the most pixels seen passing. A picture
that stands only briefly (a message whose fade counts frames while its time
runs on the clock, on a loaded machine) is caught where a screenshot taken
now and then may miss it.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screenshot_check import window_pixels  # noqa: E402


def main():
    window, go, seconds = int(sys.argv[1], 0), sys.argv[2], float(sys.argv[3])
    x0, y0, x1, y1 = map(int, sys.argv[4:8])
    test = eval("lambda r, g, b: " + sys.argv[8])
    more_than = int(sys.argv[9])
    deadline = time.monotonic() + seconds
    while not os.path.exists(go):
        if time.monotonic() > deadline:
            print(0)
            sys.exit(1)
        time.sleep(0.05)
    most = 0
    while True:
        _, _, pixels = window_pixels(window, (x0, y0, x1 - x0, y1 - y0))
        most = max(most, sum(1 for r, g, b in pixels if test(r, g, b)))
        if most > more_than:
            break
        if time.monotonic() > deadline:
            print(most)
            sys.exit(1)
        time.sleep(0.02)
    print(most)


if __name__ == "__main__":
    main()
