#!/usr/bin/env python3
"""Compares a box of a screenshot with a golden image of its block averages.

Usage: golden_blocks.py BMP GOLDEN_PNG X0 Y0 X1 Y1 [UPDATE]

The box (X0, Y0)-(X1, Y1) of the 24-bit BMP is cut into 4 x 4 blocks and
each block averaged, which smooths out single-pixel differences of the
software renderer. The golden PNG holds one pixel per block (8-bit RGB,
unfiltered rows). A block is off when one of its channels differs by more
than 24; the check fails when more than 0.5 % of the blocks are off. With
UPDATE non-empty the golden is written from the screenshot instead.
"""
import struct
import sys
import zlib

K = 4


def blocks_of(path, x0, y0, x1, y1):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    if x1 > w or y1 > h:
        sys.exit("the box reaches outside the %dx%d screenshot" % (w, h))
    row = (w * 3 + 3) & ~3
    bw, bh = (x1 - x0) // K, (y1 - y0) // K
    out = []
    for by in range(bh):
        line = bytearray()
        for bx in range(bw):
            sums = [0, 0, 0]
            for y in range(y0 + by * K, y0 + by * K + K):
                base = offset + (h - 1 - y) * row
                for x in range(x0 + bx * K, x0 + bx * K + K):
                    for c in range(3):
                        sums[2 - c] += data[base + 3 * x + c]
            line += bytes(s // (K * K) for s in sums)
        out.append(bytes(line))
    return bw, bh, out


def write_png(path, bw, bh, lines):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + line for line in lines)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", bw, bh, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    png = open(path, "rb").read()
    gw, gh = struct.unpack_from(">II", png, 16)
    pos, idat = 8, b""
    while pos < len(png):
        n, = struct.unpack_from(">I", png, pos)
        if png[pos + 4:pos + 8] == b"IDAT":
            idat += png[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    if any(raw[y * (1 + 3 * gw)] != 0 for y in range(gh)):
        sys.exit("the golden must be written unfiltered")
    return gw, gh, [raw[y * (1 + 3 * gw) + 1:(y + 1) * (1 + 3 * gw)] for y in range(gh)]


def main():
    shot, golden = sys.argv[1:3]
    x0, y0, x1, y1 = map(int, sys.argv[3:7])
    update = len(sys.argv) > 7 and sys.argv[7]
    bw, bh, lines = blocks_of(shot, x0, y0, x1, y1)
    if update:
        write_png(golden, bw, bh, lines)
        print("golden rewritten:", golden)
        return 0
    gw, gh, want = read_png(golden)
    if (gw, gh) != (bw, bh):
        sys.exit("golden is %dx%d, the box %dx%d" % (gw, gh, bw, bh))
    far = [(x0 + bx * K, y0 + by * K) for by in range(bh) for bx in range(bw)
           if max(abs(lines[by][3 * bx + c] - want[by][3 * bx + c]) for c in range(3)) > 24]
    print("blocks off by more than 24:", len(far), "of", bw * bh, far[:8])
    return 1 if len(far) * 200 > bw * bh else 0


if __name__ == "__main__":
    sys.exit(main())
