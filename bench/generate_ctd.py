#!/usr/bin/env python3
"""Writes the tree of generate_db.py as a CherryTree XML document (.ctd), for bench_convert.

The same arguments and seed give the same tree as generate_db.py: each note a rich-text node
whose text (after its title line) is plain, a tenth of it bold; each link a shared node that
names its master.
"""

import argparse
import random
import sys

from generate_db import build, escape


def write(root, out):
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<cherrytree>\n')
    ids = {}
    stack = [(child, 1) for child in reversed(root.children)]
    closers = []
    while stack:
        note, depth = stack.pop()
        while closers and closers[-1][0] >= depth:
            out.write(closers.pop()[1])
        ids[note.id] = len(ids) + 1
        pad = "  " * depth
        out.write('%s<node name="%s" unique_id="%d" prog_lang="custom-colors" tags="" '
                  'readonly="0" nosearch_me="0" nosearch_ch="0" custom_icon_id="0" is_bold="0" '
                  'foreground="" ts_creation="0" ts_lastsave="0">' %
                  (pad, escape(note.name), ids[note.id]))
        body = note.text.split("\n", 1)[1] if "\n" in note.text else ""
        if body:
            lines = body.split("\n")
            bold = len(lines) // 10
            if bold:
                out.write('<rich_text weight="heavy">%s\n</rich_text>' %
                          escape("\n".join(lines[:bold])))
            out.write("<rich_text>%s</rich_text>" % escape("\n".join(lines[bold:])))
        out.write("\n")
        # Links come after the children, as in the database file.
        shared = "".join('%s  <node name="%s" unique_id="%d" master_id="%d"/>\n' %
                         (pad, escape(t.name), 10**9 + k, ids[t.id])
                         for k, t in enumerate(note.links))
        closers.append((depth, shared + "%s</node>\n" % pad))
        for child in reversed(note.children):
            stack.append((child, depth + 1))
    while closers:
        out.write(closers.pop()[1])
    out.write("</cherrytree>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="file to write ('-' for standard output)")
    parser.add_argument("-n", "--notes", type=int, default=100000, help="number of notes")
    parser.add_argument("-s", "--seed", type=int, default=1, help="random seed")
    parser.add_argument("-l", "--links", type=float, default=0.03,
                        help="share of notes that get a link (default 0.03)")
    args = parser.parse_args()
    root = build(args.notes, random.Random(args.seed), args.links)
    if args.output == "-":
        write(root, sys.stdout)
    else:
        with open(args.output, "w", encoding="utf-8", newline="\n") as out:
            write(root, out)


if __name__ == "__main__":
    main()
