#!/usr/bin/env python3
"""Builds the game's packed asset files from folders of data/.

  pack.py text   DATA_ROOT NAME INDEX FOLDER... [--ext .svg ...]
  pack.py images DATA_ROOT NAME INDEX FOLDER... [--width 1024]

A text pack is NAME.txt (every file's text, one after another, UTF-8 without
a byte-order mark) with INDEX.csv: a header line, then "name,start,length"
per file, counted in characters of the decoded text as the game counts them
(Unicode code points). An image pack is NAME.png (one RGBA sheet) with
INDEX.csv: a header line, then "name,x,y,width,height" per image; pieces sit
on even coordinates with a gap of 2 pixels, since the game shows a piece
from its coordinates rounded down to even numbers. Names are paths relative
to DATA_ROOT with "/" separators, the names the game asks for. The index
has no line break after its last entry (an empty last line would be
reported as a broken entry).

Uses only the standard library (PNG is read and written here).
"""

import argparse
import os
import struct
import sys
import zlib

HEADER_TEXT = "name,start,length"
HEADER_IMAGES = "name,x,y,width,height"


class PackError(Exception):
    pass


def collect(root, folders, extensions):
    """Relative names of the files under the folders, sorted, filtered by extension."""
    names = []
    for folder in folders:
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            raise PackError(f"no folder '{folder}' under '{root}'")
        for here, dirs, files in os.walk(base):
            dirs.sort()
            for f in files:
                if extensions and not any(f.lower().endswith(e.lower()) for e in extensions):
                    continue
                rel = os.path.relpath(os.path.join(here, f), root).replace(os.sep, "/")
                names.append(rel)
    names = sorted(set(names))
    for n in names:
        if any(c in n for c in ",\r\n"):
            raise PackError(f"the name '{n}' cannot stand in an index (comma or line break)")
    return names


def decode_text(raw, name):
    """The text the game reads from these bytes (byte-order marks honoured)."""
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    elif raw.startswith(b"\xff\xfe"):
        return raw[2:].decode("utf-16-le", errors="replace")
    elif raw.startswith(b"\xfe\xff"):
        return raw[2:].decode("utf-16-be", errors="replace")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise PackError(f"'{name}' is not UTF-8 ({e.reason} at byte {e.start})")


def pack_text(root, name, index, folders, extensions):
    names = collect(root, folders, extensions)
    if not names:
        raise PackError("nothing to pack")
    parts, lines, start = [], [HEADER_TEXT], 0
    for n in names:
        with open(os.path.join(root, n), "rb") as f:
            text = decode_text(f.read(), n)
        parts.append(text)
        lines.append(f"{n},{start},{len(text)}")
        start += len(text)
    data = "".join(parts)
    if not data:
        raise PackError("every file is empty")
    if data.startswith("\ufeff"):
        raise PackError(f"'{names[0]}' begins with a second byte-order mark")
    write(os.path.join(root, name + ".txt"), data.encode("utf-8"))
    write(os.path.join(root, index + ".csv"), "\n".join(lines).encode("utf-8"))
    return len(names)


# --- PNG -----------------------------------------------------------------

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, RGBA bytes top row first) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.startswith(PNG_SIGNATURE):
        raise PackError(f"'{path}' is no PNG")
    pos, idat, palette, trns, ihdr = 8, [], None, None, None
    while pos + 8 <= len(raw):
        length, kind = struct.unpack(">I4s", raw[pos:pos + 8])
        body = raw[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if ihdr is None:
        raise PackError(f"'{path}' has no header")
    w, h, depth, ctype, _, _, interlace = ihdr
    if depth != 8 or interlace != 0 or ctype not in CHANNELS:
        raise PackError(f"'{path}': only 8-bit, non-interlaced PNGs are packed")
    ch = CHANNELS[ctype]
    stride = w * ch
    data = zlib.decompress(b"".join(idat))
    if len(data) < h * (stride + 1):
        raise PackError(f"'{path}' is cut short")
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ftype = data[y * (stride + 1)]
        line = bytearray(data[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - ch] if i >= ch else 0
            b = prev[i]
            c = prev[i - ch] if i >= ch else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
            elif ftype != 0:
                raise PackError(f"'{path}': unknown row filter {ftype}")
        rows.append(line)
        prev = line
    out = bytearray()
    for line in rows:
        for x in range(w):
            px = line[x * ch:(x + 1) * ch]
            if ctype == 6:
                out += px
            elif ctype == 2:
                out += px + b"\xff"
            elif ctype == 0:
                out += bytes((px[0], px[0], px[0], 255))
            elif ctype == 4:
                out += bytes((px[0], px[0], px[0], px[1]))
            else:
                k = px[0]
                if palette is None or 3 * k + 3 > len(palette):
                    raise PackError(f"'{path}': palette index out of range")
                alpha = trns[k] if trns is not None and k < len(trns) else 255
                out += palette[3 * k:3 * k + 3] + bytes((alpha,))
    return w, h, bytes(out)


def png_bytes(w, h, rgba):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def even(v):
    return v + (v & 1)


def place(sizes, sheet_width, gap=2):
    """Shelf placement: tallest first, every corner on even coordinates."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    spots, x, y, shelf = [None] * len(sizes), 0, 0, 0
    for i in order:
        w, h = sizes[i]
        if x > 0 and x + w > sheet_width:
            x, y, shelf = 0, even(y + shelf + gap), 0
        spots[i] = (x, y)
        x = even(x + w + gap)
        shelf = max(shelf, h)
    height = max((spots[i][1] + sizes[i][1] for i in range(len(sizes))), default=0)
    width = max((spots[i][0] + sizes[i][0] for i in range(len(sizes))), default=0)
    return spots, max(width, 1), max(height, 1)


def pack_images(root, name, index, folders, sheet_width):
    names = collect(root, folders, [".png"])
    names = [n for n in names if n != name + ".png"]
    if not names:
        raise PackError("nothing to pack")
    images = [read_png(os.path.join(root, n)) for n in names]
    spots, w, h = place([(im[0], im[1]) for im in images], max(sheet_width, max(im[0] for im in images)))
    sheet = bytearray(w * h * 4)
    lines = [HEADER_IMAGES]
    for n, (iw, ih, px), (x, y) in zip(names, images, spots):
        for row in range(ih):
            at = ((y + row) * w + x) * 4
            sheet[at:at + iw * 4] = px[row * iw * 4:(row + 1) * iw * 4]
        lines.append(f"{n},{x},{y},{iw},{ih}")
    write(os.path.join(root, name + ".png"), png_bytes(w, h, bytes(sheet)))
    write(os.path.join(root, index + ".csv"), "\n".join(lines).encode("utf-8"))
    return len(names)


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    p = argparse.ArgumentParser(description="Builds a packed asset file and its index.")
    p.add_argument("kind", choices=["text", "images"])
    p.add_argument("root", help="the data folder")
    p.add_argument("name", help="pack file name without extension (mungedText, mungedSVG, mungedPNG)")
    p.add_argument("index", help="index file name without extension (mungedTextMap, ...)")
    p.add_argument("folders", nargs="+", help="folders under the data folder to pack")
    p.add_argument("--ext", action="append", default=[], help="text files to take (.svg, .txt ...)")
    p.add_argument("--width", type=int, default=1024, help="sheet width to fill before a new shelf")
    a = p.parse_args(argv)
    try:
        if a.kind == "text":
            count = pack_text(a.root, a.name, a.index, a.folders, a.ext)
        else:
            count = pack_images(a.root, a.name, a.index, a.folders, a.width)
    except (PackError, OSError, zlib.error, struct.error) as e:
        print(f"pack.py: {e}", file=sys.stderr)
        return 1
    print(f"packed {count} files into {a.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
