#!/usr/bin/env python3
"""Lists the public data members of the classes in processor/ and ui/ that have member functions.

A class with behaviour keeps its state private behind its functions; only plain records (settings,
views, hand-overs) show fields, and each such class is named in RECORDS below, by its name with
its namespaces and outer classes (nolvdsp::StereoBlock, ClipPanel::Geom), with the reason.
Exits 1 when a class outside RECORDS shows a data member, or when a RECORDS entry no longer
shows any (the list stays true). Reads the headers with a small tokenizer that knows this code
base's forms: comments, strings, preprocessor lines, nested types, brace initialisers, function
bodies, and framework macros written without a semicolon.

Usage: public_data_members.py <source root>
"""
import pathlib
import re
import sys

# Classes with functions whose public fields are meant: plain records, with the reason.
RECORDS = {
    "nolvprocessor::EngineShared": "the hand-over record between the render thread and the others: atomics and lock-free queues, with helpers to read them",
    "nolvprocessor::EqBandShown": "one EQ band's coefficients as the render thread hands them to the graph",
    "nolvhost::WholeMetre": "a time signature in whole numbers, with its conversion",
    "nolvprocessor::BlockParams": "one block's parameter values, read by index",
    "nolvclip::Clip": "the clip's notes and length, a value copied whole between threads",
    "nolvdsp::Length": "a sample count with its checks",
    "nolvdsp::SquareSum": "a running sum of squares, split in parts",
    "nolvdsp::StereoBlock": "a view of two channel pointers and a length",
    "nolvdsp::Memo": "a cached value with the key it was worked out for",
    "nolvdsp::ProcessSpec": "sample rate and block size given to prepare",
    "nolvengine::FilterView": "what the filter stage hands the later stages for a sample",
    "nolvui::clip::ClipPanelView::Geom": "the clip panel's geometry for one paint or hit test, worked out whole",
    "nolvui::displays::AdsrViewer::Geometry": "the envelope display's geometry for one paint",
    "nolvui::editor::ControlTable::ControlRow": "one row of the editor's control table",
    "nolvui::Source": "an embedded picture's bytes and size",
    "nolvui::MeterCache::Key": "what a cached meter picture was painted for",
}


TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')
  | (?P<word>[A-Za-z_]\w*)
  | (?P<number>\d[\w.']*)
  | (?P<punct>::|->|.)
""", re.VERBOSE | re.DOTALL)


def tokens(text):
    # Preprocessor lines (with their continuations) go first.
    text = re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.MULTILINE)
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("ws", "comment"):
            continue
        out.append(m.group())
    return out


def skip_block(toks, i):
    """toks[i] is an opening brace; returns the index after its closing one."""
    depth = 0
    while i < len(toks):
        if toks[i] == "{":
            depth += 1
        elif toks[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def drop_macros(stmt):
    """Framework macros at the head of a statement (JUCE_DECLARE_…(X)) end without a semicolon."""
    while len(stmt) >= 2 and re.fullmatch(r"[A-Z][A-Z0-9_]+", stmt[0]) and stmt[1] == "(":
        depth, k = 0, 1
        while k < len(stmt):
            depth += stmt[k] == "("
            depth -= stmt[k] == ")"
            k += 1
            if depth == 0:
                break
        stmt = stmt[k:]
    return stmt


def top_level(stmt):
    """The statement's tokens outside (), <>, [] and {} and outside '=' initialisers (up to the
    next declarator's comma)."""
    out, paren, angle, square, initialiser = [], 0, 0, 0, False
    for t in stmt:
        if t == "=" and paren == 0 and angle == 0:
            initialiser = True
            continue
        if initialiser:
            if t == "," and paren == 0 and square == 0:
                initialiser = False
                out.append(t)
            elif t in "([":
                paren += t == "("
                square += t == "["
            elif t in ")]":
                paren -= t == ")"
                square -= t == "]"
            continue
        if t == "[":
            square += 1
        elif t == "]":
            square -= 1
        elif square > 0:
            continue
        elif t == "(":
            if paren == 0 and angle == 0:
                out.append(t)
            paren += 1
        elif t == ")":
            paren -= 1
        elif t == "<" and paren == 0:
            angle += 1
        elif t == ">" and paren == 0 and angle > 0:
            angle -= 1
        elif paren == 0 and angle == 0:
            out.append(t)
    return out


def classify(stmt):
    """'function', 'data' (with a count of declarators) or None for anything else."""
    stmt = drop_macros(stmt)
    if not stmt or stmt[0] in ("using", "typedef", "friend", "static_assert", "enum", "template"):
        return None, 0
    if stmt[:3] == ["std", "::", "function"]:
        return None, 0   # a hook the owner sets (onClick and the like, as the framework's own components have)
    if "operator" in stmt:
        return "function", 0
    top = top_level(stmt)
    if "(" in top:
        return "function", 0
    if "static" in stmt[:3] and ("constexpr" in stmt[:4] or "const" in stmt[:4]):
        return None, 0   # constants, not state
    if stmt[0] == "constexpr":
        return None, 0
    if stmt[0] in ("class", "struct", "union", "enum") and len(stmt) >= 2 and stmt[1] == "<type>":
        stmt = stmt[2:]   # a type defined here: what follows, if anything, declares members
        if not stmt:
            return None, 0
    names = []
    declarator = []
    for t in top + [","]:
        if t == ",":
            words = [w for w in declarator if re.fullmatch(r"[A-Za-z_]\w*", w)]
            if words:
                names.append(words[-1])
            declarator = []
        elif t == "{":
            continue
        else:
            declarator.append(t)
    return ("data", names) if names else (None, 0)


class ClassInfo:
    def __init__(self, name, path, hidden):
        self.name, self.path = name, path
        self.hidden = hidden   # a nested type in its outer class's private part: not on any face
        self.has_functions = False
        self.public_data = []


def parse_class(toks, i, name, is_struct, path, found, hidden=False):
    """toks[i] is the class's opening brace; returns the index after its closing brace."""
    info = ClassInfo(name, path, hidden)
    found.append(info)
    access = "public" if is_struct else "private"
    i += 1
    stmt = []
    while i < len(toks):
        t = toks[i]
        if t == "}":
            return i + 1
        if t in ("public", "private", "protected") and i + 1 < len(toks) and toks[i + 1] == ":" and not stmt:
            access = t
            i += 2
            continue
        if t == ";":
            kind, names = classify(stmt)
            if kind == "function":
                info.has_functions = True
            elif kind == "data" and access == "public":
                info.public_data.extend(names)
            stmt = []
            i += 1
            continue
        if t == "{":
            head = drop_macros(stmt)
            if head and head[0] in ("class", "struct") and "(" not in head:
                nested = [w for w in head[1:] if re.fullmatch(r"[A-Za-z_]\w*", w) and w not in ("final", "alignas")]
                inner = nested[0] if nested else "<anonymous>"
                i = parse_class(toks, i, name + "::" + inner, head[0] == "struct", path, found,
                                hidden or access != "public")
                stmt = head[:1] + ["<type>"]   # a declarator may follow: struct X { … } x;
                continue
            if head and head[0] in ("enum", "union"):
                i = skip_block(toks, i)
                stmt = head[:1] + ["<type>"]
                continue
            if "(" in top_level(head) or "operator" in head:
                info.has_functions = True
                i = skip_block(toks, i)
                stmt = []
                # "= default;"-less bodies end here; a stray ';' after a body is harmless.
                continue
            # A brace initialiser: part of the declaration.
            i = skip_block(toks, i)
            stmt.append("{")
            continue
        stmt.append(t)
        i += 1
    return i


def parse_file(path, rel):
    """The classes of one header, each named with its namespaces (a::b::Class, the anonymous
    namespace as <anonymous>) and the classes it is nested in."""
    toks = tokens(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    namespaces = []   # (name, brace depth outside it), innermost last
    depth = 0         # braces open outside classes (namespaces, function bodies)
    i = 0
    while i < len(toks):
        t = toks[i]
        if t == "namespace":
            # namespace [a[::b]] {   or an alias: namespace x = y;
            j = i + 1
            while j < len(toks) and toks[j] not in ("{", ";", "="):
                j += 1
            if j < len(toks) and toks[j] == "{":
                name = "".join(toks[i + 1:j]) or "<anonymous>"
                namespaces.append((name, depth))
                depth += 1
            i = j + 1
            continue
        if t == "{":
            depth += 1
        elif t == "}":
            depth -= 1
            while namespaces and namespaces[-1][1] == depth:
                namespaces.pop()
        elif t in ("class", "struct") and (i == 0 or toks[i - 1] not in ("enum", "friend")):
            # class NAME [final] [: bases] {   — not a forward declaration or an elaborated type
            j = i + 1
            while j < len(toks) and toks[j] not in ("{", ";", "(", ")", "="):
                j += 1
            if j < len(toks) and toks[j] == "{" and j > i + 1:
                name = "::".join([n for n, _ in namespaces] + [toks[i + 1]])
                i = parse_class(toks, j, name, t == "struct", rel, found)
                continue
        i += 1
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    classes = []
    for folder in ("processor", "ui"):
        for path in sorted((root / folder).rglob("*.h")):
            classes.extend(parse_file(path, path.relative_to(root).as_posix()))

    shown = {c.name: c for c in classes if c.has_functions and c.public_data and not c.hidden}
    failed = False
    for name, c in sorted(shown.items()):
        members = ", ".join(c.public_data)
        if name in RECORDS:
            print(f"record  {c.path}: {name} ({members}): {RECORDS[name]}")
        else:
            print(f"PUBLIC  {c.path}: {name} has functions and public data: {members}")
            failed = True
    for name in sorted(set(RECORDS) - set(shown)):
        print(f"STALE   {name} is listed but shows no public data beside functions: take it off the list")
        failed = True
    print(f"{len(classes)} classes read, {sum(1 for c in classes if c.has_functions)} with functions")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
