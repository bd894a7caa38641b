#!/usr/bin/env python3
"""Writes a small PDF document of text pages, for the demo and the tests.

    scripts/make-pdf.py LAYOUT.json OUT.pdf

LAYOUT is a JSON object:
    {"info": {"Title": "...", "Subject": "...", "Season": "..."},
     "date": "2024-03-05",                 # CreationDate and ModDate (optional)
     "pages": [["first line", "second line"], ["page two"]]}

Each page is A5 (420 x 595 points) with its lines in 11-point Helvetica
from the top, 16 points apart, each given line wrapped to fit the page; a
line that starts with "# " is a 16-point heading. The text is Latin-1 (WinAnsiEncoding). The file is a plain PDF 1.4
with an uncompressed content stream per page and a cross-reference table.
"""

import json
import sys
import textwrap

WIDTH, HEIGHT = 420, 595
MARGIN = 48
# Characters of 11-point Helvetica that fit between the margins.
LINE_CHARS = 56


def pdf_string(text):
    data = text.encode("latin-1", "replace")
    out = bytearray(b"(")
    for b in data:
        if b in b"()\\":
            out += b"\\" + bytes([b])
        elif b < 32 or b > 126:
            out += b"\\%03o" % b
        else:
            out.append(b)
    return bytes(out + b")")


def page_stream(lines):
    ops = [b"BT"]
    y = HEIGHT - MARGIN
    for given in lines:
        size, parts = 11, textwrap.wrap(given, LINE_CHARS) or [""]
        if given.startswith("# "):
            size, parts = 16, [given[2:]]
        for line in parts:
            y -= size + 5
            ops.append(b"/F1 %d Tf 1 0 0 1 %d %d Tm %s Tj" % (size, MARGIN, y, pdf_string(line)))
    ops.append(b"ET")
    return b"\n".join(ops) + b"\n"


def build(layout):
    objects = []  # bytes of objects 1..n

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
               b"/Encoding /WinAnsiEncoding >>")
    kids = []
    for lines in layout.get("pages", []):
        stream = page_stream(lines)
        content = add(b"<< /Length %d >>\nstream\n%sendstream" % (len(stream), stream))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] "
                        b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                        % (pages, WIDTH, HEIGHT, font, content)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = (b"<< /Type /Pages /Kids [%s] /Count %d >>"
                          % (b" ".join(b"%d 0 R" % k for k in kids), len(kids)))
    info = dict(layout.get("info", {}))
    if "date" in layout:
        stamp = "D:" + layout["date"].replace("-", "") + "120000Z"
        info.setdefault("CreationDate", stamp)
        info.setdefault("ModDate", stamp)
    info_obj = add(b"<< " + b" ".join(b"/%s %s" % (k.encode("ascii"), pdf_string(v))
                                       for k, v in info.items()) + b" >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, catalog, info_obj, xref))
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-pdf.py LAYOUT.json OUT.pdf")
    with open(sys.argv[1], encoding="utf-8") as f:
        layout = json.load(f)
    data = build(layout)
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
