#!/usr/bin/env python3
"""Expected element listings for the XML reader from the XML conformance suite.

Usage: xml_conformance_listings.py SUITE_PACKAGE_DIR OUT.json [--fuzz-inputs DIR]

Picks the valid, standalone tests with a canonical output that a reader
without DTD processing can be held to, and writes for each the input path and
its elements in document order: depth, tag, attributes and, for an element
without child elements, its character data (taken from the canonical output).

Left out: documents that reference entities other than the five predefined
ones (their replacement text comes from the DTD), documents whose ATTLIST
declarations give default values, attribute values with tab, line feed or
carriage return (normalised to blanks by a full parser), documents with a
carriage return after the start of the root element (line ends normalised),
encodings other than UTF-8 and UTF-16, and XML 1.1 or namespace-only tests.
Also writes the input file of every test of the suite as "inputs"; with
--fuzz-inputs each of them is also written to DIR in the XML fuzz target's
input form (a first byte 0 for UTF-8 text, 1 for UTF-16LE code units).
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET
from xml.dom import minidom
from xml.parsers.expat import ExpatError

PREDEFINED = {"lt", "gt", "amp", "quot", "apos"}


def decode(raw):
    if raw.startswith(b"\xff\xfe") or raw.startswith(b"\xfe\xff"):
        return raw.decode("utf-16")
    head = raw[:200].decode("latin-1")
    m = re.match(r'<\?xml[^>]*encoding\s*=\s*["\']([^"\']+)', head)
    if m and m.group(1).lower().replace("_", "-") not in ("utf-8", "utf8"):
        return None
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return None


def root_start(text):
    """Offset of the root element's '<' (after the prolog and the DOCTYPE)."""
    i = 0
    while True:
        j = text.find("<", i)
        if j < 0:
            return -1
        if text.startswith("<?", j):
            i = text.find("?>", j) + 2
        elif text.startswith("<!--", j):
            i = text.find("-->", j) + 3
        elif text.startswith("<!DOCTYPE", j):
            depth, k, quote = 0, j, None
            while k < len(text):
                c = text[k]
                if quote:
                    if c == quote:
                        quote = None
                elif c in "\"'":
                    quote = c
                elif c == "[":
                    depth += 1
                elif c == "]":
                    depth -= 1
                elif c == ">" and depth == 0:
                    break
                k += 1
            i = k + 1
        else:
            return j


def root_text(body):
    """The body without what follows the root element (blanks, comments, PIs)."""
    while True:
        stripped = body.rstrip()
        if stripped.endswith("-->") and stripped.rfind("<!--") > 0:
            body = stripped[: stripped.rfind("<!--")]
        elif stripped.endswith("?>") and stripped.rfind("<?") > 0:
            body = stripped[: stripped.rfind("<?")]
        else:
            return stripped


def usable(text):
    start = root_start(text)
    if start < 0:
        return False
    prolog, body = text[:start], root_text(text[start:])
    values = [v[1:-1] for m in re.finditer(r"<[A-Za-z_:][^<>]*?>", body)
              for v in re.findall(r"=\s*(\"[^\"]*\"|'[^']*')", m.group(0))]
    for m in re.finditer(r"&([^#;\s][^;\s]*);", body):
        if m.group(1) not in PREDEFINED:
            return False
    for decl in re.findall(r"<!ATTLIST[^>]*>", prolog):
        if re.search(r"[\"']|#FIXED", decl):
            return False
        tokenised = re.search(r"\b(ID|IDREF|IDREFS|ENTITY|ENTITIES|NMTOKEN|NMTOKENS|NOTATION)\b|\(", decl)
        if tokenised and any(v != " ".join(v.split()) for v in values):
            return False  # tokenised values have their blanks collapsed
    if "\r" in body:
        return False
    return not any(re.search(r"[\t\n\r]", v) for v in values)


def listing(out_text):
    rows = []

    def walk(e, depth):
        children = [c for c in e.childNodes if c.nodeType == c.ELEMENT_NODE]
        data = None
        if not children:
            data = "".join(c.data for c in e.childNodes if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE))
        attrs = {a.name: a.value for a in e.attributes.values()}
        rows.append([depth, e.tagName, dict(sorted(attrs.items())), data])
        for c in children:
            walk(c, depth + 1)

    walk(minidom.parseString(out_text.encode("utf-8")).documentElement, 0)
    return rows


def main():
    pkg, out = sys.argv[1], sys.argv[2]
    base_dir = os.path.join(pkg, "xmlconf")
    catalogue = ET.parse(os.path.join(pkg, "cleaned", "xmlconf-flattened.xml"))
    cases = []

    def visit(node, base):
        b = node.get("{http://www.w3.org/XML/1998/namespace}base")
        if b:
            base = os.path.join(base, b)
        if node.tag == "TEST":
            if (node.get("TYPE") == "valid" and node.get("ENTITIES", "none") == "none" and node.get("OUTPUT")
                    and node.get("VERSION", "1.0") == "1.0" and node.get("NAMESPACE", "yes") == "yes"
                    and "1.1" not in node.get("RECOMMENDATION", "")):
                path = os.path.normpath(os.path.join(base_dir, base, node.get("URI")))
                out_path = os.path.normpath(os.path.join(base_dir, base, node.get("OUTPUT")))
                if os.path.exists(path) and os.path.exists(out_path):
                    with open(path, "rb") as f:
                        text = decode(f.read())
                    if text is not None and usable(text):
                        with open(out_path, "rb") as f:
                            expected = f.read().decode("utf-8")
                        try:
                            rows = listing(expected)
                        except ExpatError:
                            rows = None
                        if rows is not None:
                            cases.append({"id": node.get("ID"), "path": path, "elements": rows})
        for child in node:
            visit(child, base)

    inputs = []

    def every(node, base):
        b = node.get("{http://www.w3.org/XML/1998/namespace}base")
        if b:
            base = os.path.join(base, b)
        if node.tag == "TEST":
            path = os.path.normpath(os.path.join(base_dir, base, node.get("URI")))
            if os.path.exists(path):
                inputs.append(path)
        for child in node:
            every(child, base)

    visit(catalogue.getroot(), "")
    every(catalogue.getroot(), "")
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"cases": cases, "inputs": sorted(inputs)}, f, ensure_ascii=False)
    if len(sys.argv) > 4 and sys.argv[3] == "--fuzz-inputs":
        inputs_dir = sys.argv[4]
        os.makedirs(inputs_dir, exist_ok=True)
        for n, path in enumerate(sorted(inputs)):
            with open(path, "rb") as f:
                raw = f.read()
            if raw.startswith(b"\xff\xfe"):
                fuzz_input = b"\x01" + raw[2:]
            elif raw.startswith(b"\xfe\xff"):
                body = raw[2:]
                fuzz_input = b"\x01" + b"".join(body[i + 1:i + 2] + body[i:i + 1] for i in range(0, len(body) - 1, 2))
            else:
                fuzz_input = b"\x00" + raw
            with open(os.path.join(inputs_dir, "%04d.xml" % n), "wb") as f:
                f.write(fuzz_input)
    print(f"{len(cases)} cases, {len(inputs)} inputs")


if __name__ == "__main__":
    main()
