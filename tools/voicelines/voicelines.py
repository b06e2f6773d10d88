#!/usr/bin/env python3
"""Records a voice-line set with a speech synthesizer.

  voicelines.py SOURCE DATA_ROOT [--set passage] [--voice en-gb] [--speed 140]

SOURCE holds one line per row, "name<TAB>text"; empty rows and rows starting
with "#" are skipped. For every line the text is spoken by espeak-ng (Debian
package espeak-ng) into a wave file and encoded by oggenc (Debian package
vorbis-tools) as DATA_ROOT/lines/SET/name.ogg. Then DATA_ROOT/lines/SET.csv
is written as the game reads a line set: one row per line, "name", an empty
note, the recording's length in whole seconds (rounded up) and the subtitle,
separated by tabs, LF line ends.

Neither program is needed to build or play the game: the outputs are
committed. Run this again after changing the source text.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

NAME = re.compile(r"^[a-z0-9_]+$")


def read_source(path):
    lines = []
    with open(path, encoding="utf-8") as f:
        for number, row in enumerate(f, 1):
            row = row.rstrip("\r\n")
            if not row.strip() or row.startswith("#"):
                continue
            name, sep, text = row.partition("\t")
            text = text.strip()
            if not sep or not NAME.match(name) or not text or "\t" in text:
                sys.exit("voicelines: %s:%d: expected 'name<TAB>text' with a lower-case name" % (path, number))
            lines.append((name, text))
    if not lines:
        sys.exit("voicelines: %s holds no lines" % path)
    return lines


def need(program, package):
    if shutil.which(program) is None:
        sys.exit("voicelines: %s not found (Debian package %s)" % (program, package))


def record(text, voice, speed, wav_path, ogg_path):
    """Speaks text into ogg_path and returns the recording's length in seconds."""
    # The text goes in as an argument after "--": no shell, no option parsing.
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-w", wav_path, "--", text], check=True)
    with wave.open(wav_path, "rb") as w:
        length = w.getnframes() / float(w.getframerate())
    subprocess.run(["oggenc", "--quiet", "-q", "3", "-o", ogg_path, wav_path], check=True)
    return length


def main():
    parser = argparse.ArgumentParser(description="Records a voice-line set with espeak-ng and oggenc.")
    parser.add_argument("source")
    parser.add_argument("data_root")
    parser.add_argument("--set", default="passage")
    parser.add_argument("--voice", default="en-gb")
    parser.add_argument("--speed", type=int, default=140)
    args = parser.parse_args()
    if not NAME.match(args.set):
        sys.exit("voicelines: the set name must be lower-case letters, digits and '_'")
    need("espeak-ng", "espeak-ng")
    need("oggenc", "vorbis-tools")

    lines = read_source(args.source)
    folder = os.path.join(args.data_root, "lines", args.set)
    os.makedirs(folder, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, text in lines:
            wav_path = os.path.join(scratch, name + ".wav")
            length = record(text, args.voice, args.speed, wav_path, os.path.join(folder, name + ".ogg"))
            rows.append("%s\t\t%d\t%s" % (name, math.ceil(length), text))
            print("%s: %.2f s" % (name, length))
    with open(os.path.join(args.data_root, "lines", args.set + ".csv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
