#!/usr/bin/env python3
"""Fails when code under src/ reaches into a higher layer.

Usage: check_layers.py SRC_DIR LAYER... (lowest layer first)

A file in src/<layer>/ may include, and forward declare classes from, its own
layer and the layers before it. A forward declaration counts against the layer
that defines the class, so a lower layer cannot name a higher one's types
without including them. Files outside the layer folders (src/main.cpp) may
use every layer.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")

# Crossings the order forbids that are being moved out, as
# "src/<file>: <included path under src>" or "src/<file>: <layer>/<Class>".
# They are printed as notes; delete an entry once its move has landed.
KNOWN_EXCEPTIONS = set()

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
# class/struct/enum definitions: the name that follows the keyword, nested
# names (Outer::Inner) counted by their last part.
DEFINITION = re.compile(
    r"\b(?:class|struct|union|enum(?:[ \t]+(?:class|struct))?)\s+"
    r"(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?"
    r"(?:\w+::)*(\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{")
FORWARD = re.compile(
    r"\b(?:class|struct|union|enum[ \t]+(?:class|struct))\s+"
    r"(?:\w+::)*(\w+)\s*(?::\s*[\w:]+\s*)?;")


# Comments and literals, so that text inside them is not read as code. A quote
# after a digit is a digit separator (1'000), not a character literal.
NOISE = re.compile(
    r"//[^\n]*|/\*.*?\*/|\bR\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|(?<!\w)'(?:\\.|[^'\\\n])*'",
    re.S)


def strip_comments_and_strings(text):
    """Blanks comments and string/char literals, keeping line breaks."""
    return NOISE.sub(lambda m: "\n" * m.group(0).count("\n") or " ", text)


def layer_of(path, src, layers):
    rel = os.path.relpath(path, src)
    head = rel.split(os.sep, 1)[0]
    return head if head in layers and os.sep in rel else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    src = os.path.abspath(sys.argv[1])
    layers = sys.argv[2:]
    rank = {name: i for i, name in enumerate(layers)}

    files = []
    for root, _, names in os.walk(src):
        files += [os.path.join(root, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES)]
    files.sort()
    texts = {}
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            raw = f.read()
        texts[path] = (raw, strip_comments_and_strings(raw))

    # Which layers define each class name.
    defined_in = {}
    for path in files:
        layer = layer_of(path, src, rank)
        if layer is None:
            continue
        for name in DEFINITION.findall(texts[path][1]):
            defined_in.setdefault(name, set()).add(layer)

    faults, seen_exceptions = [], set()

    def report(path, line, layer, target, what):
        rel = os.path.relpath(path, os.path.dirname(src))
        key = f"{rel}: {target}"
        if key in KNOWN_EXCEPTIONS:
            seen_exceptions.add(key)
            return
        faults.append(f"{rel}:{line}: {layer} {what}")

    for path in files:
        layer = layer_of(path, src, rank)
        if layer is None:
            continue
        raw, code = texts[path]
        code_lines = code.split("\n")
        for m in INCLUDE.finditer(raw):
            line = raw.count("\n", 0, m.start()) + 1
            if not re.match(r"[ \t]*#", code_lines[line - 1]):
                continue  # inside a comment
            name = m.group(1)
            target = None
            for base in (os.path.dirname(path), src):
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.exists(candidate):
                    target = candidate
                    break
            if target is None:
                # Not there (yet): judge it by the path it names.
                target = os.path.normpath(os.path.join(src, name))
            if not target.startswith(src + os.sep):
                continue
            to = layer_of(target, src, rank)
            if to is not None and rank[to] > rank[layer]:
                report(path, line, layer, os.path.relpath(target, src),
                       f'includes "{name}" from the higher layer {to}')
        own = set(DEFINITION.findall(code))
        for m in FORWARD.finditer(code):
            name = m.group(1)
            homes = defined_in.get(name, set())
            if not homes or name in own:
                continue
            if any(rank[h] <= rank[layer] for h in homes):
                continue  # a lower or own layer has a class of that name
            to = min(homes, key=rank.get)
            line = code.count("\n", 0, m.start()) + 1
            report(path, line, layer, f"{to}/{name}",
                   f"declares {name}, a class of the higher layer {to}")

    for key in sorted(seen_exceptions):
        print(f"note: known exception still present: {key}")
    for key in sorted(KNOWN_EXCEPTIONS - seen_exceptions):
        print(f"note: known exception gone, delete it from {os.path.basename(__file__)}: {key}")
    if faults:
        print("Layer order: " + ", ".join(layers) + "; each layer uses only those before it.")
        print("\n".join(faults))
        return 1
    print(f"layer order holds across {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
