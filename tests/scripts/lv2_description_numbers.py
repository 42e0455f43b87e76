#!/usr/bin/env python3
"""The LV2 bundle's description as LV2 checkers read it: every number of a parameter whose range
is atom:Float (its default, minimum, maximum and scale point values) is a decimal or double
literal, never an integer; the plug-in names its licence; and the parameters with named values
carry scale points.

    lv2_description_numbers.py BUNDLE PLUGIN_URI LICENCE_URI PARAMETERS_WITH_SCALE_POINTS

Every .ttl in the bundle is read with the small Turtle reader below (the standard library has
none). It knows the forms the description uses and stops on anything else, so a change in what
the wrapper writes is seen rather than passed over.
"""
import pathlib
import re
import sys

LV2 = "http://lv2plug.in/ns/lv2core#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
XSD = "http://www.w3.org/2001/XMLSchema#"
ATOM_FLOAT = "http://lv2plug.in/ns/ext/atom#Float"
DOAP_LICENSE = "http://usefulinc.com/ns/doap#license"
FLOAT_TYPES = {XSD + "decimal", XSD + "double", XSD + "float"}

TOKEN = re.compile(r"""
    (?P<space>\s+|\#[^\n]*)
  | (?P<iri><[^<>"{}|^`\\\s]*>)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<double>[+-]?(?:\d+\.\d*[eE][+-]?\d+|\.\d+[eE][+-]?\d+|\d+[eE][+-]?\d+))
  | (?P<decimal>[+-]?\d*\.\d+)
  | (?P<integer>[+-]?\d+)
  | (?P<prefix>@prefix)
  | (?P<datatype>\^\^)
  | (?P<lang>@[A-Za-z]+(?:-[A-Za-z0-9]+)*)
  | (?P<bnode>_:[A-Za-z0-9_]+)
  | (?P<pname>[A-Za-z][\w-]*:(?:[\w-]|\.(?=[\w-]))*|:(?:[\w-]|\.(?=[\w-]))*)
  | (?P<keyword>a\b|true\b|false\b)
  | (?P<punct>[\[\];,.])
""", re.VERBOSE)


class TurtleError(Exception):
    pass


def tokens(text):
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if m is None:
            raise TurtleError(f"unreadable at {text[pos:pos + 40]!r}")
        pos = m.end()
        if m.lastgroup != "space":
            yield m.lastgroup, m.group()


class Reader:
    """Triples of one Turtle document: nodes are ('iri', uri), ('bnode', id) or
    ('literal', lexical form, datatype URI)."""

    def __init__(self, text, base):
        self.toks = list(tokens(text))
        self.i = 0
        self.base = base
        self.prefixes = {}
        self.triples = []
        self.blank = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else (None, None)

    def take(self, kind=None, value=None):
        tok = self.peek()
        if tok[0] is None or (kind and tok[0] != kind) or (value and tok[1] != value):
            raise TurtleError(f"expected {value or kind}, found {tok[1]!r} (token {self.i})")
        self.i += 1
        return tok

    def iri(self, kind, text):
        if kind == "iri":
            uri = text[1:-1]
            return uri if re.match(r"[A-Za-z][A-Za-z0-9+.-]*:", uri) else self.base + uri
        prefix, local = text.split(":", 1)
        if prefix not in self.prefixes:
            raise TurtleError(f"undeclared prefix in {text}")
        return self.prefixes[prefix] + local

    def read(self):
        while self.peek()[0] is not None:
            if self.peek()[0] == "prefix":
                self.take()
                name = self.take("pname")[1]
                if not name.endswith(":"):
                    raise TurtleError(f"bad prefix name {name}")
                self.prefixes[name[:-1]] = self.iri(*self.take("iri"))
            else:
                bracketed = self.peek()[1] == "["
                subject = self.node(as_subject=True)
                if not (bracketed and self.peek()[1] == "."):
                    self.predicates(subject)
            self.take("punct", ".")
        return self.triples

    def new_blank(self):
        self.blank += 1
        return ("bnode", f"b{self.blank}")

    def node(self, as_subject=False):
        kind, text = self.take()
        if kind in ("iri", "pname"):
            return ("iri", self.iri(kind, text))
        if kind == "bnode":
            return ("bnode", text[2:])
        if kind == "punct" and text == "[":
            blank = self.new_blank()
            if self.peek()[1] != "]":
                self.predicates(blank)
            self.take("punct", "]")
            return blank
        if as_subject:
            raise TurtleError(f"bad subject {text!r}")
        if kind == "string":
            datatype = XSD + "string"
            if self.peek()[0] == "datatype":
                self.take()
                datatype = self.iri(*self.take())
            elif self.peek()[0] == "lang":
                self.take()
            return ("literal", text[1:-1], datatype)
        if kind in ("integer", "decimal", "double"):
            return ("literal", text, XSD + kind)
        if kind == "keyword" and text in ("true", "false"):
            return ("literal", text, XSD + "boolean")
        raise TurtleError(f"bad object {text!r}")

    def predicates(self, subject):
        while True:
            kind, text = self.take()
            predicate = RDF + "type" if (kind, text) == ("keyword", "a") else self.iri(kind, text)
            while True:
                self.triples.append((subject, ("iri", predicate), self.node()))
                if self.peek()[1] != ",":
                    break
                self.take()
            if self.peek()[1] != ";":
                return
            while self.peek()[1] == ";":
                self.take()
            if self.peek()[1] in (".", "]"):
                return


def main():
    bundle, plugin, licence, expected_scale_points = sys.argv[1:5]
    graph = []
    files = sorted(pathlib.Path(bundle).resolve().glob("*.ttl"))
    if not files:
        sys.exit(f"{bundle} holds no .ttl file")
    for f in files:
        try:
            graph += Reader(f.read_text(encoding="utf-8"), f.as_uri()).read()
        except TurtleError as e:
            sys.exit(f"{f.name}: {e}")

    def objects(s, p):
        return [o for (s2, p2, o) in graph if s2 == s and p2 == ("iri", p)]

    def name(node):
        return node[1].rsplit(":", 1)[-1] if node[0] == "iri" else "_:" + node[1]

    failures = []
    floats = [s for (s, p, o) in graph if p == ("iri", RDFS + "range") and o == ("iri", ATOM_FLOAT)]
    with_scale_points = 0
    for s in floats:
        numbers = []
        for p in ("default", "minimum", "maximum"):
            found = objects(s, LV2 + p)
            if len(found) != 1:
                failures.append(f"{name(s)}: {len(found)} values of lv2:{p}, one expected")
            numbers += [(f"lv2:{p}", o) for o in found]
        points = objects(s, LV2 + "scalePoint")
        with_scale_points += bool(points)
        for point in points:
            labels = objects(point, RDFS + "label")
            label = labels[0][1] if labels else "?"
            if not labels or not label.strip():
                failures.append(f"{name(s)}: a scale point without a label")
            numbers += [(f'scale point "{label}" rdf:value', o) for o in objects(point, RDF + "value")]
        for what, o in numbers:
            if o[0] != "literal" or o[2] not in FLOAT_TYPES:
                shown = o[1] if o[0] == "literal" else o
                failures.append(f"{name(s)}: {what} {shown} is {o[-1].rsplit('#', 1)[-1]}, not a float literal")

    # What concerns the whole description first, ahead of a long list of numbers.
    general = []
    if not floats:
        general.append("no parameter has the range atom:Float")
    if with_scale_points != int(expected_scale_points):
        general.append(f"{with_scale_points} parameters carry scale points, {expected_scale_points} expected")
    licences = objects(("iri", plugin), DOAP_LICENSE)
    if licences != [("iri", licence)]:
        shown = ", ".join(str(o[1]) for o in licences) or "none"
        general.append(f"the plug-in's doap:license is {shown}, {licence} expected")
    failures = general + failures

    for line in failures[:40]:
        print(line)
    if len(failures) > 40:
        print(f"... and {len(failures) - 40} more")
    print(f"{len(floats)} float parameters, {with_scale_points} with scale points, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
