#!/usr/bin/env python3
"""Fails when a class defines its member functions in more than three source files.

A class's bodies sit in its own source file, or in up to three where one job needs the room; a
class spread wider is several jobs that want classes of their own. Reads every .cpp and .h under
the product's folders with a small tokenizer: at namespace scope, a qualified name followed by a
parameter list and a body (`Class::member (...) ... {`, constructors with their initialisers,
destructors and operators included) is a definition of a member of that class. The written
qualifier is resolved as the compiler would find it: file-scope aliases (`using Editor = ...;`),
then the enclosing namespaces from the innermost out, then the namespaces a `using namespace`
brings in, against the classes the headers and sources define. Classes in an unnamed namespace
are their file's own. Calls, declarations and static data definitions are not definitions. Of
every #if only the first branch is read. The reader checks itself on a few cases before it reads
the tree, and fails a file whose braces do not pair up rather than pass it unread.

Usage: member_files.py <source root> [--list]
  --list prints every class with its files, widest first.
"""
import pathlib
import re
import sys

FOLDERS = ("processor", "ui", "params", "presets", "platform", "update", "standalone", "tools", "bench")
MAX_FILES = 3

TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')
  | (?P<word>[A-Za-z_]\w*)
  | (?P<number>\d[\w.']*)
  | (?P<punct>::|->|.)
""", re.VERBOSE | re.DOTALL)

WORD = re.compile(r"[A-Za-z_]\w*")


def first_branches(text):
    """The text with its preprocessor lines blanked and, of every #if, only the first branch kept
    (an #else holding the other half of a brace would leave the reader's scopes out of step)."""
    lines = text.split("\n")
    out, depth, skipping_from = [], 0, None
    i = 0
    while i < len(lines):
        line = lines[i]
        directive = re.match(r"\s*#\s*(\w+)", line)
        # a directive with its continuation lines
        j = i
        while lines[j].endswith("\\") and j + 1 < len(lines):
            j += 1
        if directive:
            word = directive.group(1)
            if word in ("if", "ifdef", "ifndef"):
                depth += 1
            elif word in ("elif", "else") and skipping_from is None:
                skipping_from = depth
            elif word == "endif":
                if skipping_from == depth:
                    skipping_from = None
                depth -= 1
            out.extend([""] * (j - i + 1))
        else:
            out.extend(lines[i:j + 1] if skipping_from is None else [""] * (j - i + 1))
        i = j + 1
    return "\n".join(out)


def tokens(text):
    text = first_branches(text)
    out = []
    for m in TOKEN.finditer(text):
        if m.lastgroup in ("ws", "comment"):
            continue
        out.append("<str>" if m.lastgroup == "string" else m.group())
    return out


def skip_balanced(toks, i, open_, close):
    """toks[i] is `open_`; returns the index after its match."""
    depth = 0
    while i < len(toks):
        if toks[i] == open_:
            depth += 1
        elif toks[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def strip_template_args(chain):
    """['Foo', '<', 'T', '>', '::', 'bar'] -> ['Foo', '::', 'bar']."""
    out, depth = [], 0
    for t in chain:
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif depth == 0:
            out.append(t)
    return out


def qualifier_before(toks, i):
    """toks[i] is '(' of a possible definition. Returns (class chain, member) when what precedes
    it is Qual::member (or Qual::~member, Qual::operator...), else None."""
    j = i - 1
    # operator forms: Qual::operator== (, Qual::operator() (, Qual::operator bool (
    k = j
    while k >= 0 and toks[k] != "operator" and toks[k] not in ("::", ";", "{", "}") and i - k < 6:
        k -= 1
    if k >= 1 and toks[k] == "operator" and toks[k - 1] == "::":
        member, j = "operator", k - 1
    else:
        if j < 0 or not WORD.fullmatch(toks[j]):
            return None
        member = toks[j]
        j -= 1
        if j >= 0 and toks[j] == "~":
            member = "~" + member
            j -= 1
        if j < 0 or toks[j] != "::":
            return None
    # j is at '::'; walk back over Name [<args>] :: Name [<args>] ...
    chain = []
    while j >= 0 and toks[j] == "::":
        j -= 1
        if j >= 0 and toks[j] == ">":
            depth = 0
            while j >= 0:
                depth += toks[j] == ">"
                depth -= toks[j] == "<"
                j -= 1
                if depth == 0:
                    break
        if j < 0 or not WORD.fullmatch(toks[j]):
            return None
        chain.insert(0, toks[j])
        j -= 1
    return chain, member


def body_start(toks, i):
    """toks[i] is '(' after a qualified name at namespace scope: the index of the body's opening
    brace (after qualifiers, a trailing return type or a constructor's initialisers), or None
    when no body follows (a declaration, a call, a variable's initialiser)."""
    k = skip_balanced(toks, i, "(", ")")
    while k < len(toks):
        t = toks[k]
        if t == "{":
            return k
        if t in (";", "=", ","):
            return None
        if t in ("(", "["):
            k = skip_balanced(toks, k, t, ")" if t == "(" else "]")
            continue
        if t == ":":
            # constructor initialisers: name(...) or name{...}, comma separated, then the body
            k += 1
            while k < len(toks):
                while k < len(toks) and toks[k] not in ("(", "{", ";"):
                    k += 1
                if k >= len(toks) or toks[k] == ";":
                    return None
                k = skip_balanced(toks, k, toks[k], ")" if toks[k] == "(" else "}")
                if k < len(toks) and toks[k] == ",":
                    k += 1
                    continue
                return k if k < len(toks) and toks[k] == "{" else None
            return None
        k += 1
    return None


class Scanner:
    """Walks one file's tokens, keeping the namespace and class scopes."""

    def __init__(self, path, toks):
        self.path, self.toks = path, toks
        self.aliases = {}        # file-scope `using X = A::B;`
        self.using_ns = []       # `using namespace` at file or namespace scope
        self.classes = []        # qualified names of the classes defined here
        self.namespaces = set()  # names of the namespaces opened here
        self.definitions = []    # (namespace path, written chain, member)
        self.lost = False        # its braces did not pair up: the reading cannot be trusted

    def run(self):
        toks = self.toks
        scopes = []   # (kind, names): 'ns' (a namespace's names, A::B counts two), 'class', 'block'
        i = 0
        while i < len(toks):
            t = toks[i]
            ns = [n for kind, names in scopes if kind == "ns" for n in names]
            at_namespace_scope = all(kind == "ns" for kind, _ in scopes)
            if t == "namespace" and at_namespace_scope:
                j = i + 1
                names = []
                while j < len(toks) and toks[j] not in ("{", ";", "="):
                    if WORD.fullmatch(toks[j]) and toks[j] != "inline":
                        names.append(toks[j])
                    j += 1
                if j < len(toks) and toks[j] == "{":
                    if not names:
                        # its own in every file, and found from the file as if named in a
                        # `using namespace`
                        names = ["<unnamed:%s>" % self.path]
                        self.using_ns.append(ns + names)
                    self.namespaces.update(names)
                    scopes.append(("ns", names))
                    i = j + 1
                    continue
            if t == "using" and i + 1 < len(toks):
                if toks[i + 1] == "namespace":
                    j, parts = i + 2, []
                    while j < len(toks) and toks[j] != ";":
                        if WORD.fullmatch(toks[j]):
                            parts.append(toks[j])
                        j += 1
                    self.using_ns.append(parts)
                    i = j + 1
                    continue
                if i + 2 < len(toks) and WORD.fullmatch(toks[i + 1]) and toks[i + 2] == "=" and at_namespace_scope:
                    j, target = i + 3, []
                    while j < len(toks) and toks[j] != ";":
                        target.append(toks[j])
                        j += 1
                    target = [w for w in strip_template_args(target) if WORD.fullmatch(w)]
                    if target:
                        self.aliases[toks[i + 1]] = target
                    i = j + 1
                    continue
            if t in ("class", "struct", "union") and i + 1 < len(toks):
                j = i + 1
                if toks[j] == "alignas":
                    j = skip_balanced(toks, j + 1, "(", ")")
                name = toks[j] if j < len(toks) and WORD.fullmatch(toks[j]) else None
                k = j + 1
                while k < len(toks) and toks[k] not in ("{", ";", "(", ")", "=", ">"):
                    if toks[k] == "<":
                        k = skip_balanced(toks, k, "<", ">")
                        continue
                    k += 1
                if name and k < len(toks) and toks[k] == "{":
                    outer = [n for kind, names in scopes if kind in ("ns", "class") for n in names]
                    self.classes.append(tuple(outer + [name]))
                    scopes.append(("class", [name]))
                    i = k + 1
                    continue
            if t == "(" and at_namespace_scope:
                q = qualifier_before(toks, i)
                body = body_start(toks, i) if q else None
                if body is not None:
                    chain, member = q
                    self.definitions.append((tuple(ns), chain, member))
                    i = skip_balanced(toks, body, "{", "}")
                    continue
                # anything else in parentheses here (a free function's parameters, an
                # initialiser's call) holds no definition
                i = skip_balanced(toks, i, "(", ")")
                continue
            if t == "{":
                scopes.append(("block", []))
            elif t == "}":
                if not scopes:
                    self.lost = True
                    return self
                scopes.pop()
            i += 1
        self.lost = self.lost or bool(scopes)
        return self



def resolve(scan, ns, chain, known):
    """The qualified class a written chain names, as the compiler finds it."""
    if chain[0] in scan.aliases:
        chain = scan.aliases[chain[0]] + chain[1:]
    candidates = [list(ns[:k]) for k in range(len(ns), -1, -1)] + scan.using_ns
    for prefix in candidates:
        full = tuple(prefix + chain)
        if full in known:
            return full
    return tuple(list(ns) + chain)


# What the reader must tell apart, checked before every scan: (source, definitions it holds as
# (class, member)). A misread form would let a spread class pass unseen.
SELF_CHECKS = [
    ("using E = Outer::Editor; namespace Outer { class Editor { void a(); }; }\n"
     "E::E (int x) : base (x), list { 1, 2 } { f (x); }\n"
     "E::~E() {}\n"
     "void E::a() const noexcept { Other::call (1); }\n"
     "bool E::operator== (const E&) const { return true; }\n"
     "auto E::b() -> int { return 0; }",
     {("Outer::Editor", "E"), ("Outer::Editor", "~E"), ("Outer::Editor", "a"),
      ("Outer::Editor", "operator"), ("Outer::Editor", "b")}),
    ("namespace ns { class Unit { struct Part { void p(); }; }; void Unit::run (float* x) {}\n"
     "void Unit::Part::p() {} void freeFn (int a = Unit::count (2)) {} }\n"
     "void ns::helper() {} int ns::Unit::table[2] = { 1, 2 }; static int v = ns::Unit::count (3);",
     {("ns::Unit", "run"), ("ns::Unit::Part", "p")}),
    ("namespace dsp { class Voice {}; } using namespace dsp;\n"
     "template <typename T> void Voice::step (T t) { auto l = [] (int) {}; }\n"
     "namespace { struct Local { void go(); }; void Local::go() {} }\n"
     "void call() { Voice::step (1); }",
     {("dsp::Voice", "step"), ("{case.cpp}::Local", "go")}),
    ("class Bank { void run(); };\n"
     "#if SIMD\nvoid Bank::run() { for (;;) {\n#else\nvoid Bank::run() { while (true) {\n#endif\n} }\n"
     "namespace { struct Job { void go(); }; } void Job::go() {}",
     {("Bank", "run"), ("{case.cpp}::Job", "go")}),
]


def definitions_of(scans):
    known, namespaces = set(), set()
    for s in scans:
        known.update(s.classes)
        namespaces.update(s.namespaces)
    for s in scans:
        for ns, chain, member in s.definitions:
            cls = resolve(s, ns, chain, known)
            if cls not in known and cls[-1] in namespaces:
                continue   # a free function written with its namespace
            yield "::".join(n.replace("<unnamed:", "{").replace(">", "}") for n in cls), member, s.path


def self_check():
    for source, expected in SELF_CHECKS:
        found = {(c, m) for c, m, _ in definitions_of([Scanner("case.cpp", tokens(source)).run()])}
        if found != expected:
            print("member_files.py misreads its own case:\n%s\nfound %s\nexpected %s"
                  % (source, sorted(found), sorted(expected)))
            return False
    return True


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if not self_check():
        return 1
    root = pathlib.Path(sys.argv[1])
    listing = "--list" in sys.argv[2:]
    files = sorted(p for folder in FOLDERS for p in (root / folder).rglob("*")
                   if p.suffix in (".cpp", ".h") and p.is_file())
    scans = [Scanner(p.relative_to(root).as_posix(), tokens(p.read_text(errors="replace"))).run()
             for p in files]
    lost = [s.path for s in scans if s.lost]
    for path in lost:
        print("the reader lost its place in %s (its braces do not pair up)" % path)
    spread = {}
    for cls, _, path in definitions_of(scans):
        spread.setdefault(cls, set()).add(path)
    wide = sorted(((c, f) for c, f in spread.items()), key=lambda cf: (-len(cf[1]), cf[0]))
    if listing:
        for cls, where in wide:
            print("%2d  %s: %s" % (len(where), cls, ", ".join(sorted(where))))
        return 0
    over = [(c, f) for c, f in wide if len(f) > MAX_FILES]
    for cls, where in over:
        print("%s defines its members in %d source files (at most %d): %s"
              % (cls, len(where), MAX_FILES, ", ".join(sorted(where))))
    if not spread:
        print("no member definitions found: the scan is broken")
        return 1
    return 1 if over or lost else 0


if __name__ == "__main__":
    sys.exit(main())
