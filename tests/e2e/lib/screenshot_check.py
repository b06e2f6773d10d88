#!/usr/bin/env python3
"""Compares the game's screenshot with the window as the X server shows it.

Usage: screenshot_check.py WINDOW_ID|WINDOW_BMP BMP_PATH [MIN_SAME_FRACTION]

WINDOW_BMP is a picture of the window that window_capture.py saved, for a
scene that may move on before the comparison is done. Checks that the BMP is a 24-bit, bottom-up file of exactly the window's size
with the header the game writes, and that its pixels are those of the
window (read with XGetImage through libX11): at least MIN_SAME_FRACTION
(default 0.75) of the pixels must match within a small per-channel
tolerance. Prints the window's size and the colour of the centre pixel. Exits 1 with a message on any difference.
"""
import ctypes
import ctypes.util
import os
import struct
import sys


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def fail(message):
    print("screenshot_check: " + message)
    sys.exit(1)


def window_image(window, box=None):
    """(width, height, XImage fields, raw bytes) of the window's pixels, or
    of the box (x, y, width, height) inside it."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the display")
    attrs = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attrs)):
        fail("no such window")
    x, y, w, h = box or (0, 0, attrs.width, attrs.height)
    image = x11.XGetImage(display, window, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        fail("XGetImage gave nothing")
    im = image.contents
    if im.bits_per_pixel != 32:
        fail("unexpected X pixel format (%d bits)" % im.bits_per_pixel)
    raw = ctypes.string_at(im.data, im.bytes_per_line * h)
    x11.XCloseDisplay(ctypes.c_void_p(display))  # a caller may look many times
    return w, h, im, raw


def window_pixels(window, box=None):
    """(width, height, [(r, g, b)] top row first) of the window or a box in it."""
    w, h, im, raw = window_image(window, box)

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    order = "<" if im.byte_order == 0 else ">"
    pixels = []
    for y in range(h):
        row = raw[y * im.bytes_per_line:y * im.bytes_per_line + 4 * w]
        for (v,) in struct.iter_unpack(order + "I", row):
            pixels.append((channel(v, im.red_mask), channel(v, im.green_mask), channel(v, im.blue_mask)))
    return w, h, pixels


def bmp_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        fail("%s is no BMP file" % path)
    size, _, offset, info, w, h, planes, bits, compression, data_size = struct.unpack("<IIIIiiHHII", data[2:38])
    if (offset, info, planes, bits, compression) != (54, 40, 1, 24, 0):
        fail("unexpected BMP header %r" % ((offset, info, planes, bits, compression),))
    stride = (3 * w + 3) // 4 * 4
    if size != len(data) or size != 54 + stride * h or data_size != stride * h:
        fail("BMP sizes disagree: file %d, header %d, data %d for %dx%d" % (len(data), size, data_size, w, h))
    pixels = [None] * (w * h)
    for r in range(h):  # file rows are bottom-up
        row = data[54 + r * stride:54 + r * stride + 3 * w]
        y = h - 1 - r
        for x in range(w):
            b, g, red = row[3 * x:3 * x + 3]
            pixels[y * w + x] = (red, g, b)
    return w, h, pixels


# The title animates between the game's capture and the X server's (a frame
# or two apart under load), and the two read-backs may round a channel
# differently: a pixel matches when every channel is within this much. A
# flipped or shifted frame still fails.
CHANNEL_TOLERANCE = 12


def close(a, b):
    return all(abs(x - y) <= CHANNEL_TOLERANCE for x, y in zip(a, b))


def main():
    window, path = sys.argv[1], sys.argv[2]
    min_same = float(sys.argv[3]) if len(sys.argv) > 3 else 0.75
    ww, wh, shown = bmp_pixels(window) if os.path.isfile(window) else window_pixels(int(window, 0))
    bw, bh, shot = bmp_pixels(path)
    if (bw, bh) != (ww, wh):
        fail("screenshot is %dx%d, the window %dx%d" % (bw, bh, ww, wh))
    same = sum(1 for a, b in zip(shown, shot) if close(a, b))
    if same < min_same * len(shot):
        first = next(i for i, (a, b) in enumerate(zip(shown, shot)) if not close(a, b))
        fail("only %d of %d pixels match the window; first difference at (%d, %d): window %r, screenshot %r"
             % (same, len(shot), first % ww, first // ww, shown[first], shot[first]))
    centre = shot[(bh // 2) * bw + bw // 2]
    print("%dx%d centre %d,%d,%d" % (bw, bh, centre[0], centre[1], centre[2]))


if __name__ == "__main__":
    main()
