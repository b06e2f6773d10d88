#!/usr/bin/env python3
"""Counts the public data fields of each class and struct under src/.

Usage: count_public_fields.py [--min N] [--list NAME...] [ROOT]

Prints one line per class with at least N (default 15) public fields, most
first: the count, the class and its file. With --list, prints the public
fields of the named classes instead. Static members, types, functions and
friends do not count; `int a, b;` counts two. A plain reading of the text,
not a compiler's: good enough to watch the counts move.
"""
import os
import re
import sys

ACCESS = re.compile(r"^(public|private|protected)\s*:(?!:)")
TYPE_HEAD = re.compile(
    r"^(?:template\s*<[^{;]*>\s*)?(class|struct|union|enum)\b"
    r"(?:\s+(?:class|struct))?(?:\s+\[\[[^\]]*\]\])?"
    r"(?:\s+alignas\s*\([^)]*\))?\s*((?:\w+::)*\w+)?")


def strip_source(text):
    """Removes comments, string and character literals and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
        elif c == '"' or c == "'":
            if c == '"' and i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(]*)\(', text[i:])
                end = text.find(")" + m.group(1) + '"', i) if m else -1
                if end >= 0:
                    i = end + len(m.group(1)) + 2
                    out.append('""')
                    continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(c + c)
        elif c == "#" and (not out or "".join(out[-1:]).endswith("\n") or
                           text[:i].rstrip(" \t").endswith("\n") or i == 0):
            # A preprocessor line, with its continuations.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] == "\\":
                    j = k + 1
                    continue
                j = k
                break
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching_brace(text, i):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def top_level(decl, chars):
    """Yields the indices of `chars` in decl outside (), [], {} and <>."""
    depth = 0
    for i, c in enumerate(decl):
        if depth == 0 and c in chars:
            yield i
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth = max(0, depth - 1)


def has_call_parens(head):
    """True when the declaration head has a parameter list outside <>."""
    angle = 0
    for c in head:
        if c == "<":
            angle += 1
        elif c == ">":
            angle = max(0, angle - 1)
        elif c == "(" and angle == 0:
            return True
    return False


def field_names(decl):
    """The names a member statement declares as data fields ([] if none)."""
    decl = " ".join(decl.split())
    decl = re.sub(r"\balignas\s*\([^)]*\)|\[\[[^\]]*\]\]", "", decl).strip()
    if not decl or ACCESS.match(decl):
        return []
    words = decl.split()
    skip = {"using", "typedef", "friend", "static", "template", "static_assert",
            "enum", "class", "struct", "union", "namespace", "extern"}
    if words[0] in skip or words[0].startswith("static_assert"):
        return []
    if "operator" in re.findall(r"\w+", decl):
        return []
    cut = len(decl)
    for i in top_level(decl, "={"):
        cut = i
        break
    head = decl[:cut]
    if has_call_parens(head):
        return []
    names = []
    start = 0
    parts = []
    for i in top_level(decl, ","):
        parts.append(decl[start:i])
        start = i + 1
    parts.append(decl[start:])
    for part in parts:
        for i in top_level(part, "={"):
            part = part[:i]
            break
        part = re.sub(r"\[[^\]]*\]", "", part)
        part = re.sub(r":\s*\d+\s*$", "", part)  # bit field width
        m = re.search(r"(\w+)\s*$", part)
        if m:
            names.append(m.group(1))
    return names


def scan_body(text, start, end, default_access, qual, path, found):
    """Reads one class body text[start:end] (inside its braces)."""
    access = default_access
    fields = []
    decl_start = start
    i = start
    while i < end:
        c = text[i]
        if c == ":" and text[i - 1:i + 1] != "::" and text[i:i + 2] != "::":
            label = text[decl_start:i + 1].strip()
            if ACCESS.match(label):
                access = ACCESS.match(label).group(1)
                decl_start = i + 1
        if c == ";":
            if access == "public":
                fields += field_names(text[decl_start:i])
            decl_start = i + 1
        elif c == "{":
            close = matching_brace(text, i)
            head = " ".join(text[decl_start:i].split())
            m = TYPE_HEAD.match(head)
            if m and m.group(1) in ("class", "struct", "union") and \
                    not has_call_parens(head):
                name = m.group(2) or "(anonymous)"
                nested_default = "private" if m.group(1) == "class" else "public"
                scan_body(text, i + 1, close, nested_default,
                          qual + "::" + name, path, found)
                # `struct {...} name;` declares a field of this class too.
                tail_end = text.find(";", close)
                tail = text[close + 1:tail_end].strip()
                if tail and access == "public":
                    fields += [w for w in re.findall(r"\w+", tail)]
                decl_start = tail_end + 1
                i = tail_end + 1
                continue
            if m and m.group(1) == "enum":
                i = close + 1
                decl_start = i
                continue
            if has_call_parens(head.split("=")[0]) or "operator" in head:
                # A function body, perhaps after a member initializer list.
                i = close + 1
                decl_start = i
                continue
            i = close + 1  # brace initializer of a field
            continue
        i += 1
    found.append((qual, path, fields))


def scan_file(path, rel, found):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_source(f.read())
    i = 0
    n = len(text)
    head_re = re.compile(
        r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?"
        r"(?:(\w+)\s+)?((?:\w+::)*\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{")
    while i < n:
        m = head_re.search(text, i)
        if not m:
            break
        before = text[max(0, m.start() - 6):m.start()]
        if before.rstrip().endswith("enum"):
            i = m.end()
            continue
        open_brace = m.end() - 1
        close = matching_brace(text, open_brace)
        default = "private" if m.group(1) == "class" else "public"
        name = m.group(3)
        if name == "final":  # `class Name final {`
            name = m.group(2)
        scan_body(text, open_brace + 1, close, default, name, rel, found)
        i = close + 1


def main(argv):
    minimum = 15
    names = None
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--min":
            minimum = int(args.pop(0))
        elif a == "--list":
            names = []
            while args and not args[0].startswith("--") and \
                    not os.path.isdir(args[0]):
                names.append(args.pop(0))
        else:
            root = a
    src = os.path.join(root, "src")
    found = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(dirpath, name)
                scan_file(path, os.path.relpath(path, root), found)
    if names is not None:
        for qual, path, fields in found:
            if qual.split("::")[-1] in names or qual in names:
                print("%d %s %s: %s" % (len(fields), qual, path, " ".join(fields)))
        return 0
    rows = sorted((f for f in found if len(f[2]) >= minimum),
                  key=lambda f: (-len(f[2]), f[0]))
    for qual, path, fields in rows:
        print("%3d %s %s" % (len(fields), qual, path))
    print("%d classes with %d or more public fields" % (len(rows), minimum))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
