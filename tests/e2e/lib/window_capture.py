#!/usr/bin/env python3
"""Saves what the X server shows of a window as a 24-bit, bottom-up BMP file.

Usage: window_capture.py WINDOW_ID BMP_PATH

For pictures the game cannot take itself: its screenshot key is not read
while a text box owns the keyboard.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screenshot_check import window_pixels  # noqa: E402


def main():
    window, path = int(sys.argv[1], 0), sys.argv[2]
    w, h, pixels = window_pixels(window)
    stride = (3 * w + 3) // 4 * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for r, g, b in pixels[y * w:(y + 1) * w]:
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (stride - 3 * w))
    body = b"".join(rows)
    header = b"BM" + struct.pack("<IIIIiiHHIIiiII", 54 + len(body), 0, 54, 40, w, h, 1, 24, 0, len(body), 2835, 2835,
                                 0, 0)
    with open(path + ".part", "wb") as f:
        f.write(header + body)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
