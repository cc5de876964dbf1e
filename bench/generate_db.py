#!/usr/bin/env python3
"""Writes a synthetic note database for the benchmarks.

The output is in the exact form the program writes (indentation, attribute order, escaping,
number formats), so reading it and writing it back should give the same bytes. Links only
point at leaf notes of another top-level branch, so none of them can make a cycle and each
one yields exactly one item.
"""

import argparse
import datetime
import random
import sys

WORDS = (
    "report budget meeting invoice supplier release draft review backup server garden "
    "trip tickets dentist insurance taxes car repair kitchen paint bookshelf recipe "
    "chapter notes lecture exam thesis sprint backlog deploy database migration index "
    "cache login password router printer laptop monitor shelf groceries birthday gift "
    "call email letter contract lease deposit plumber electrician roof window door"
).split()
# For the trees with long texts: notes of a person who writes in Russian.
RUSSIAN = (
    "отчёт бюджет встреча счёт поставщик выпуск черновик обзор резервная копия сервер сад "
    "поездка билеты стоматолог страховка налоги машина ремонт кухня краска полка рецепт глава "
    "заметки лекция экзамен диссертация спринт задачи база данных перенос индекс вход пароль "
    "принтер ноутбук монитор покупки день рождения подарок звонок письмо договор аренда залог"
).split()
VERBS = "Call Write Check Fix Buy Plan Send Read Book Pay Order Clean Update Prepare Ask".split()
ODD = ["R&D", "<draft>", '"urgent"', "Q&A", "a < b", "it's"]
WEEKDAYS = ["пн", "вт", "ср", "чт", "пт", "сб", "вс"]
ESCAPES = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;"}


def escape(text):
    return "".join(ESCAPES.get(c, c) for c in text)


def planned(value):
    # Two significant digits, as the program writes planned values.
    return "%.2g" % value


def title(rng):
    words = [rng.choice(VERBS)] + rng.sample(WORDS, rng.randint(1, 4))
    if rng.random() < 0.05:
        words.insert(rng.randint(1, len(words)), rng.choice(ODD))
    if rng.random() < 0.3:
        words.append(str(rng.randint(1, 9999)))
    return " ".join(words)


def mark(rng, kind, when):
    return "[%s%s %s]" % (kind, when.strftime("%Y.%m.%d %H:%M:%S"), WEEKDAYS[when.weekday()])


def long_text(rng, name):
    """About 500 bytes of Russian and English words, as the heavy users' notes are."""
    lines = [name]
    size = len(name.encode())
    wanted = rng.randint(250, 750)
    while size < wanted:
        line = " ".join(rng.choices(RUSSIAN + WORDS, k=rng.randint(3, 14)))
        lines.append(line)
        size += len(line.encode()) + 1
    return "\n".join(lines)


def text(rng, name, long_texts=False):
    if long_texts:
        return long_text(rng, name)
    roll = rng.random()
    if roll < 0.15:
        return ""
    lines = [name]
    if roll < 0.45:
        return "\n".join(lines)
    for _ in range(rng.randint(1, 8)):
        words = rng.choices(WORDS, k=rng.randint(3, 14))
        if rng.random() < 0.08:
            words.append(rng.choice(ODD))
        lines.append(" ".join(words))
    if rng.random() < 0.2:
        start = datetime.datetime(2023, 1, 1) + datetime.timedelta(
            seconds=rng.randint(0, 2 * 365 * 86400))
        for _ in range(rng.randint(1, 4)):
            stop = start + datetime.timedelta(seconds=rng.randint(60, 4 * 3600))
            lines.append(mark(rng, "start=", start) + " " + mark(rng, "stop =", stop))
            start = stop + datetime.timedelta(seconds=rng.randint(3600, 3 * 86400))
    return "\n".join(lines)


class Note:
    __slots__ = ("name", "id", "text", "time", "view", "flags", "cost", "children", "links",
                 "branch", "is_target")

    def __init__(self, name, note_id, branch):
        self.name = name
        self.id = note_id
        self.branch = branch
        self.children = []
        self.links = []
        self.is_target = False
        self.text = ""
        self.time = 0.0
        self.view = ""
        self.flags = 0x05
        self.cost = 0


def make_id(name, taken):
    note_id = name.replace("!", "").replace(" ", "_")
    while note_id in taken:
        note_id += "!"
    taken.add(note_id)
    return note_id


def shaped_parent(shape, root, path, rng, count):
    """The parent of the next note: a random walk, or one of the fixed shapes."""
    if shape == "flat":
        return root
    if shape == "wide":
        return root.children[0] if root.children else root
    if shape == "three":
        # About the cube root of the count at each of the three levels.
        side = max(2, round(count ** (1 / 3)))
        if not root.children or len(root.children[-1].children) >= side and (
                not root.children[-1].children or
                len(root.children[-1].children[-1].children) >= side):
            return root
        top = root.children[-1]
        if not top.children or len(top.children[-1].children) >= side:
            return top
        return top.children[-1]
    roll = rng.random()
    if roll < 0.0005:
        del path[1:]  # now and then a new top-level branch
    elif roll < 0.25 and len(path) < 9 and path[-1].children:
        path.append(path[-1].children[-1])
    elif roll < 0.5 and len(path) > 2:
        path.pop()
    return path[-1]


def build(count, rng, link_share, shape="random", long_texts=False):
    root = Note("root", "root", -1)
    taken = set()
    order = []
    path = [root]
    branches = 0
    for _ in range(count):
        parent = shaped_parent(shape, root, path, rng, count)
        if parent is root:
            branch = branches
            branches += 1
        else:
            branch = parent.branch
        name = title(rng)
        note = Note(name, make_id(name, taken), branch)
        note.text = text(rng, name, long_texts)
        roll = rng.random()
        if roll < 0.25:
            note.flags = 0x07
        elif roll < 0.45:
            note.flags = 0x04
        elif roll < 0.5:
            note.flags = 0x44
        if rng.random() < 0.2:
            note.time = rng.choice([0.25, 0.5, 1, 1.5, 2, 3, 4, 8, 16, 40, 123.4])
        if rng.random() < 0.05:
            note.view = rng.choice(["md", "md", "html"])
        if rng.random() < 0.02:
            note.cost = rng.randint(1, 5000)
        parent.children.append(note)
        order.append(note)

    # Links: a leaf of another top-level branch, seen earlier in the file, never linked
    # twice under one note; a note that holds links is never a target, so no cycle can form.
    leaves = []
    for note in order:
        if (rng.random() < link_share and not note.is_target and leaves):
            for _ in range(8):
                target = rng.choice(leaves)
                if target.branch != note.branch and target not in note.links:
                    target.is_target = True
                    note.links.append(target)
                    break
        if not note.children and not note.links:
            leaves.append(note)
    return root


def write(root, out):
    out.write('<task name="%s">\n' % escape(root.name))
    # An explicit stack: the nesting can be deeper than Python's recursion allows.
    stack = [(child, 1) for child in reversed(root.children)]
    closers = []
    while stack:
        note, depth = stack.pop()
        while closers and closers[-1][0] >= depth:
            out.write(closers.pop()[1])
        pad = "    " * depth
        attrs = []
        if note.time:
            attrs.append('time="%s"' % planned(note.time))
        attrs.append('name="%s"' % escape(note.name))
        if note.view:
            attrs.append('view="%s"' % note.view)
        attrs.append('id="%s"' % escape(note.id))
        attrs.append('flags="%x"' % note.flags)
        if note.cost:
            attrs.append('cost="%d"' % note.cost)
        if note.text:
            attrs.append('text="%s"' % escape(note.text))
        if not note.children and not note.links:
            out.write("%s<task %s/>\n" % (pad, " ".join(attrs)))
            continue
        out.write("%s<task %s>\n" % (pad, " ".join(attrs)))
        # The reader puts links after a note's task children, so they are written there.
        links = "".join('%s    <link with="%s"/>\n' % (pad, escape(t.id)) for t in note.links)
        closers.append((depth, links + "%s</task>\n" % pad))
        for child in reversed(note.children):
            stack.append((child, depth + 1))
    while closers:
        out.write(closers.pop()[1])
    out.write("</task>\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="file to write ('-' for standard output)")
    parser.add_argument("-n", "--notes", type=int, default=100000, help="number of notes")
    parser.add_argument("-s", "--seed", type=int, default=1, help="random seed")
    parser.add_argument("-l", "--links", type=float, default=0.03,
                        help="share of notes that get a link (default 0.03)")
    parser.add_argument("--shape", choices=("random", "flat", "wide", "three"),
                        default="random",
                        help="random branches (default), every note at the top level (flat), "
                             "every note below one top-level note (wide), or three levels of "
                             "about the same width (three)")
    parser.add_argument("--long-texts", action="store_true",
                        help="texts of about 500 bytes, half the words in Russian")
    args = parser.parse_args()

    root = build(args.notes, random.Random(args.seed), args.links, args.shape, args.long_texts)
    if args.output == "-":
        write(root, sys.stdout)
    else:
        with open(args.output, "w", encoding="utf-8", newline="\n") as out:
            write(root, out)


if __name__ == "__main__":
    main()
