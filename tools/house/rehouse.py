#!/usr/bin/env python3
"""Moves source files into their folders and renames types, as
tools/house/layout.txt says, rewriting every reference to them.

Usage: rehouse.py [--dry-run] [LAYOUT]   (run from anywhere in the repository)

It reads the tree as it is now, so it can be run again on a tree that changed
since the layout was written:
- a move whose source stem has no file, or whose destination exists, stops
  the run before anything is touched;
- quoted #includes in C++ files are resolved as the compiler does (the
  including file's folder, then the include roots below) and rewritten to the
  file's new place, also when the including file itself moves;
- file paths in CMake lists, scripts and notes are rewritten the same way;
- type renames and spellings change identifiers in C++ code, and names of
  code in comments, never text inside strings nor words of prose;
- afterwards every include that resolved before must still resolve, and no
  text file may still name a moved path; otherwise it exits 1.
It runs `git mv`, edits files and, where the tree has a .clang-format,
clang-format on the files it rewrote; it builds and tests nothing.
"""
import os
import re
import subprocess
import sys

CPP = (".h", ".hpp", ".cpp", ".c", ".inl")
STEM_EXTS = (".h", ".cpp", ".c", ".inl", ".hpp")
TEXT = (".txt", ".cmake", ".py", ".sh", ".md", ".json", ".yml", ".yaml")
# Folders whose files are looked at; data/ and fixtures hold no code paths.
SCOPE = ("src", "tests", "bench", "fuzz", "tools", "scripts", "cmake", ".ci")
ROOT_FILES = ("CMakeLists.txt", "README.md")
# Include roots of the build, after the including file's own folder.
INCLUDE_ROOTS = ("src", "tests", "tools/common", "tools/levelcheck")
# Where a path in a CMake list or script may start: its folder, the include
# roots, the platform parts' base and the repository root.
PATH_BASES = ("src", "src/platform", "tests", "")

# C++ files a source folder should hold at most, for a note when it grows past.
FOLDER_LIMIT = 34

INCLUDE = re.compile(r'^([ \t]*#[ \t]*include[ \t]*")([^"]+)(")', re.M)
PATH_TOKEN = re.compile(r"[\w./-]+\.(?:h|hpp|cpp|c|inl)\b")
# Comments and literals (raw strings too): what identifier edits skip.
NOISE = re.compile(
    r"//[^\n]*|/\*.*?\*/|\bR\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|(?<!\w)'(?:\\.|[^'\\\n])*'",
    re.S)
IDENT = re.compile(r"\b[A-Za-z_]\w*\b")
LOOKS_LIKE_CODE = re.compile(r"[a-z][A-Z]|[A-Z]{2}[a-z]|\w_\w|_$")


def fail(msg):
    sys.exit(f"rehouse: {msg}")


def git(*args, cwd):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True,
                          text=True).stdout


def read_layout(path):
    moves, types, spells = [], {}, []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            kind = "move"
            if line.startswith(("type ", "spell ")):
                kind, line = line.split(None, 1)
            old, arrow, new = (s.strip() for s in line.partition("->"))
            if not arrow or not old or not new or " " in old or " " in new:
                fail(f"{path}:{n}: expected 'OLD -> NEW'")
            if kind == "move":
                moves.append((old, new, n))
            elif kind == "type":
                types[old] = new
            else:
                spells.append((old, new))
    return moves, types, spells


def tracked_files(top):
    names = git("ls-files", "-z", cwd=top).split("\0")
    return sorted(n for n in names if n and os.path.isfile(os.path.join(top, n)))


def in_scope(rel):
    return rel.split("/", 1)[0] in SCOPE or rel in ROOT_FILES


def is_cpp(rel):
    return rel.endswith(CPP)


def is_text(rel):
    base = os.path.basename(rel)
    return rel.endswith(TEXT) or base in ("CMakeLists.txt", "run")


def plan_moves(top, moves, files):
    """File-level map old -> new (repository-relative paths)."""
    present = set(files)
    path_map = {}
    for old, new, n in moves:
        hits = [old + e for e in STEM_EXTS if old + e in present]
        if not hits:
            fail(f"layout line {n}: no file {old}.* (gone or moved since?)")
        for h in hits:
            dest = new + h[len(old):]
            if dest in path_map.values() or (dest in present and dest not in path_map):
                fail(f"layout line {n}: {dest} exists already")
            path_map[h] = dest
    return path_map


def resolve(top, rel_dir, name, bases):
    for base in bases:
        cand = os.path.normpath(os.path.join(base if base != "." else rel_dir, name))
        if not cand.startswith("..") and os.path.isfile(os.path.join(top, cand)):
            return base, cand
    return None, None


def include_bases(rel):
    return (os.path.dirname(rel) or ".",) + INCLUDE_ROOTS


def rel_from(base, target):
    return os.path.relpath(target, base or ".").replace(os.sep, "/")


def rewrite_includes(top, rel, new_rel, text, path_map, unresolved):
    def sub(m):
        name = m.group(2)
        base, target = resolve(top, os.path.dirname(rel), name, include_bases(rel))
        if target is None:
            return m.group(0)
        if base == os.path.dirname(rel) or base == ".":
            new_target = path_map.get(target, target)
            if new_target == target and new_rel == rel:
                return m.group(0)
            new_name = rel_from(os.path.dirname(new_rel), new_target)
        else:
            if target not in path_map:
                return m.group(0)
            new_name = rel_from(base, path_map[target])
            if new_name.startswith(".."):
                unresolved.append(f"{new_rel}: {name} left its include root {base}")
        return m.group(1) + new_name + m.group(3)

    return INCLUDE.sub(sub, text)


def rewrite_paths(top, rel, text, path_map):
    here = os.path.dirname(rel) or "."

    def sub(m):
        name = m.group(0)
        base, target = resolve(top, here, name, (here,) + PATH_BASES)
        if target is None or target not in path_map:
            return name
        return rel_from(base if base != "." else here, path_map[target])

    return PATH_TOKEN.sub(sub, text)


def identifier_fixer(types, spells):
    def fix(tok):
        if tok in types:
            return types[tok]
        if tok.isupper() and tok not in (o for o, _ in spells):
            return tok  # a macro or constant in capitals keeps its name
        for old, new in spells:
            if old.isupper():
                # An acronym inside a name: only where a capital or the end follows.
                tok = re.sub(old + r"(?=[A-Z0-9_]|$)", new, tok)
            else:
                tok = tok.replace(old, new)
        return tok

    return fix


def rename_identifiers(text, fix):
    """Renames in code only: comments and literals pass through untouched."""
    def in_comment(t):
        # A name in a comment follows its code (`GifPlayer`, `lineColor`);
        # words of prose ("colour", "GIF") stay as written.
        tok = t.group(0)
        return fix(tok) if LOOKS_LIKE_CODE.search(tok) else tok

    out, pos = [], 0
    for m in NOISE.finditer(text):
        out.append(IDENT.sub(lambda t: fix(t.group(0)), text[pos:m.start()]))
        piece = m.group(0)
        if piece.startswith(("//", "/*")):
            piece = IDENT.sub(in_comment, piece)
        out.append(piece)
        pos = m.end()
    out.append(IDENT.sub(lambda t: fix(t.group(0)), text[pos:]))
    return "".join(out)


def code_identifiers(text):
    return set(IDENT.findall(NOISE.sub(" ", text)))


def all_includes_resolve(top, files):
    """Includes (rel, name) that resolve to a file of the tree."""
    found = set()
    for rel in files:
        if not is_cpp(rel) or not in_scope(rel):
            continue
        with open(os.path.join(top, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            _, target = resolve(top, os.path.dirname(rel), m.group(2), include_bases(rel))
            found.add((rel, m.group(2), target is not None))
    return found


def main():
    args = sys.argv[1:]
    dry = "--dry-run" in args
    args = [a for a in args if a != "--dry-run"]
    top = git("rev-parse", "--show-toplevel", cwd=os.getcwd()).strip()
    layout = args[0] if args else os.path.join(top, "tools/house/layout.txt")
    moves, types, spells = read_layout(layout)
    if git("status", "--porcelain", "--untracked-files=no", cwd=top).strip() and not dry:
        fail("the work tree has uncommitted changes; commit or stash them first")

    files = tracked_files(top)
    path_map = plan_moves(top, moves, files)
    before = all_includes_resolve(top, files)
    resolved_before = sum(1 for *_, ok in before if ok)

    fix = identifier_fixer(types, spells)
    # New contents, computed on the old tree, written after the moves.
    unresolved, contents, review = [], {}, []
    for rel in files:
        if not in_scope(rel) or not (is_cpp(rel) or is_text(rel)):
            continue
        path = os.path.join(top, rel)
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        new_rel = path_map.get(rel, rel)
        if is_cpp(rel):
            new = rewrite_includes(top, rel, new_rel, text, path_map, unresolved)
            new = rewrite_paths(top, rel, new, path_map)
            renamed = rename_identifiers(new, fix)
            if renamed != new:
                had = code_identifiers(new)
                clash = sorted({f"{t}->{fix(t)}" for t in had if fix(t) != t and fix(t) in had})
                if clash:
                    review.append(f"{new_rel}: {' '.join(clash)}")
            new = renamed
        else:
            new = rewrite_paths(top, rel, text, path_map)
        if new != text or new_rel != rel:
            contents[new_rel] = new

    if unresolved:
        fail("includes that cannot follow their file:\n  " + "\n  ".join(unresolved))
    if dry:
        for old, new in sorted(path_map.items()):
            print(f"{old} -> {new}")
        print(f"{len(path_map)} files move, {len(contents)} files change")
        for r in review:
            print(f"review (a renamed identifier that the file had already): {r}")
        return 0

    for old, new in sorted(path_map.items()):
        os.makedirs(os.path.join(top, os.path.dirname(new)), exist_ok=True)
        git("mv", old, new, cwd=top)
    for rel, text in contents.items():
        with open(os.path.join(top, rel), "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(text)

    # Renames change line lengths and new include paths their order: where the
    # tree keeps a clang-format style, the rewritten C++ files take it again.
    formatted = [rel for rel in contents if is_cpp(rel)]
    if formatted and os.path.isfile(os.path.join(top, ".clang-format")):
        for i in range(0, len(formatted), 200):
            subprocess.run(["clang-format", "-i", *formatted[i:i + 200]], cwd=top, check=True)
        print(f"clang-format applied to {len(formatted)} rewritten files")

    # Nothing left behind: includes resolve as before and no moved path is named.
    files_after = tracked_files(top)
    after = all_includes_resolve(top, files_after)
    unresolved_before = {(path_map.get(rel, rel), name) for rel, name, ok in before if not ok}
    lost = sorted(f"include no longer found: {rel}: {name}" for rel, name, ok in after
                  if not ok and (rel, name) not in unresolved_before)
    resolved_after = sum(1 for *_, ok in after if ok)
    old_names = set()
    for old in path_map:
        old_names.add(old)
        for base in ("src", "tests"):
            if old.startswith(base + "/"):
                old_names.add(old[len(base) + 1:])
    stale = []
    pattern = re.compile(r"(?<![\w/.])(" + "|".join(re.escape(n) for n in sorted(old_names, key=len, reverse=True)) + r")(?![\w])")
    for rel in files_after:
        if not in_scope(rel) or not (is_cpp(rel) or is_text(rel)) or rel == os.path.relpath(layout, top):
            continue
        with open(os.path.join(top, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in pattern.finditer(text):
            target = m.group(1)
            # A path that names a file still there is no stale name.
            if resolve(top, os.path.dirname(rel), target, (os.path.dirname(rel) or ".",) + PATH_BASES)[1]:
                continue
            stale.append(f"{rel}: {target}")
    for r in review:
        print(f"review (a renamed identifier that the file had already): {r}")
    print(f"{len(path_map)} files moved, {len(contents)} files rewritten; "
          f"includes resolved: {resolved_before} before, {resolved_after} after")
    per_folder = {}
    for rel in files_after:
        if rel.startswith(("src/", "tests/")) and is_cpp(rel):
            per_folder[os.path.dirname(rel)] = per_folder.get(os.path.dirname(rel), 0) + 1
    for folder, count in sorted(per_folder.items()):
        if count > FOLDER_LIMIT:
            print(f"note: {folder} holds {count} files (more than {FOLDER_LIMIT}): give the layout a folder for some")
    problems = lost + [f"still named: {s}" for s in stale]
    if resolved_after < resolved_before:
        problems.append("fewer includes resolve than before")
    if problems:
        print("rehouse: left unreached:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
