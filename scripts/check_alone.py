#!/usr/bin/env python3
"""Checks that every header and source compiles on its own, outside a batch.

The test command builds in batches (jumbo builds), where a file also sees
whatever the files before it in its batch included or declared; the play
command builds file by file. This compiles each header alone and each
source alone (syntax only), with the flags its target is built with, read
from a configured build tree's compile_commands.json.

    check_alone.py BUILD_DIR[,BUILD_DIR...] [-j N] [--sources[=FOLDER,...]] [PATH ...]

Headers always; sources too with --sources (only those under the FOLDERs
given, relative to the repository, when given), those a tree builds (the
first tree that builds a file gives its flags). PATHs (folders or files under the
repository) narrow the check; the default is src/, tests/, tools/, bench/
and fuzz/.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PATHS = ["src", "tests", "tools", "bench", "fuzz"]


def flags_of(command):
    """The compiler and the flags of a compile command that decide what a
    file means: include paths, defines and the language standard."""
    args = shlex.split(command)
    keep = [args[0]]
    i = 1
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D"):
            keep += [a, args[i + 1]]
            i += 2
            continue
        if a.startswith(("-I", "-D", "-std=", "-isystem")):
            keep.append(a)
        i += 1
    return keep


def unity_members(path):
    """The sources a jumbo file includes."""
    members = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = re.match(r'#include "(.*)"', line.strip())
                if m:
                    members.append(os.path.normpath(m.group(1)))
    except OSError:
        pass
    return members


def load_flags(build_dir):
    """Flags per source file, including the members of jumbo files."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    per_file = {}
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        flags = flags_of(e["command"])
        # The interpreter built a second time without its fast paths checks
        # nothing new here.
        if "DENDRELL_SCRIPT_NO_FAST_PATHS" in " ".join(flags) and "dendrell_script_plain" in e["command"]:
            continue
        members = unity_members(path) if "/Unity/unity_" in path else [path]
        for m in members:
            per_file.setdefault(m, flags)
    return per_file


def flags_for_header(header, per_file):
    """A header is read with the flags of a source beside it, or failing
    that of the nearest folder above it that has one."""
    folder = os.path.dirname(header)
    while folder.startswith(ROOT) and folder != ROOT:
        for src, flags in per_file.items():
            if os.path.dirname(src) == folder:
                return flags
        folder = os.path.dirname(folder)
    return None


def check(job):
    path, flags, is_header = job
    if is_header:
        cmd = flags + ["-fsyntax-only", "-x", "c++", "-"]
        stdin = '#include "%s"\n' % path
    else:
        cmd = flags + ["-fsyntax-only", path]
        stdin = ""
    p = subprocess.run(cmd, input=stdin, capture_output=True, text=True)
    return path, p.returncode, p.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build_dir")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--sources", nargs="?", const=".", default=None)
    ap.add_argument("paths", nargs="*")
    args = ap.parse_intermixed_args()

    per_file = {}
    for tree in args.build_dir.split(","):
        for path, flags in load_flags(os.path.abspath(tree)).items():
            per_file.setdefault(path, flags)
    roots = [os.path.join(ROOT, p) for p in (args.paths or DEFAULT_PATHS)]
    source_roots = []
    if args.sources is not None:
        source_roots = [os.path.normpath(os.path.join(ROOT, p)) for p in args.sources.split(",")]
    jobs = []
    for r in roots:
        walk = [(os.path.dirname(r), [], [os.path.basename(r)])] if os.path.isfile(r) else os.walk(r)
        for folder, _, files in walk:
            for name in sorted(files):
                path = os.path.normpath(os.path.join(folder, name))
                if name.endswith(".h"):
                    flags = flags_for_header(path, per_file)
                    if flags is not None:  # else no tree builds its folder
                        jobs.append((path, flags, True))
                elif name.endswith((".cpp", ".c")) and any(
                    path == r or path.startswith(r + os.sep) for r in source_roots
                ):
                    flags = per_file.get(path)
                    if flags is not None:  # not built in this tree (a disabled target)
                        jobs.append((path, flags, False))

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
        for path, rc, err in pool.map(check, jobs):
            if rc != 0:
                failed += 1
                print("-- %s does not compile alone" % os.path.relpath(path, ROOT))
                print(err.rstrip())
    print("check_alone: %d files, %d do not compile alone" % (len(jobs), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
