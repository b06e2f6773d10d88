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
from screenshot_check import window_image, window_pixels  # noqa: E402


def bgr_rows(window):
    """(width, height, rows of B, G, R bytes, top row first); None when the
    X pixels are not 32-bit little-endian 8-8-8 (the slow path reads those)."""
    w, h, im, raw = window_image(window)
    if (im.bits_per_pixel, im.byte_order, im.red_mask, im.green_mask, im.blue_mask) != (32, 0, 0xFF0000, 0xFF00, 0xFF):
        return None
    rows = []
    for y in range(h):
        line = raw[y * im.bytes_per_line:y * im.bytes_per_line + 4 * w]
        row = bytearray(3 * w)
        for c in range(3):  # B, G, R: the first three bytes of each pixel
            row[c::3] = line[c::4]
        rows.append(bytes(row))
    return w, h, rows


def main():
    window, path = int(sys.argv[1], 0), sys.argv[2]
    image = bgr_rows(window)
    if image is None:
        w, h, pixels = window_pixels(window)
        image = (w, h, [b"".join(bytes((b, g, r)) for r, g, b in pixels[y * w:(y + 1) * w]) for y in range(h)])
    w, h, rows = image
    pad = b"\0" * ((3 * w + 3) // 4 * 4 - 3 * w)
    body = b"".join(row + pad for row in reversed(rows))
    header = b"BM" + struct.pack("<IIIIiiHHIIiiII", 54 + len(body), 0, 54, 40, w, h, 1, 24, 0, len(body), 2835, 2835,
                                 0, 0)
    with open(path + ".part", "wb") as f:
        f.write(header + body)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
