#!/usr/bin/env python3
"""Builds the release benchmarks, makes the trees and prints every figure with its floor.

    python3 bench/figures.py [--dir DIR] [--runs N] [--notes 10000,100000] [--no-growth]

Each figure is the median of N runs (5 by default), timed in turns with its floor in the same
run, so that a load on the machine falls on both alike. The trees are made by generate_db.py
with fixed seeds and kept in DIR between runs. The last table shows how read, save, search and
repaint grow with the size and shape of the tree.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# KBK_BENCH_FIGURES names another build of the program, to compare with (with --no-build).
BINARY = os.environ.get("KBK_BENCH_FIGURES",
                        os.path.join(SOURCE, "build", "release", "bench", "bench_figures"))

# name: (generate_db.py arguments, shown as)
TREES = {
    "n1k": (["--notes", "1000", "--links", "0.05"], "1,000 notes"),
    "n10k": (["--notes", "10000", "--links", "0.05"], "10,000 notes"),
    "n100k": (["--notes", "100000", "--links", "0.05"], "100,000 notes"),
    "n100k-long": (["--notes", "100000", "--links", "0.05", "--long-texts"],
                   "100,000 notes with long texts"),
    "flat50k": (["--notes", "50000", "--shape", "flat"], "50,000 at the top level"),
    "wide12k": (["--notes", "12500", "--shape", "wide"], "12,500 children of one note"),
    "wide25k": (["--notes", "25000", "--shape", "wide"], "25,000 children of one note"),
    "wide50k": (["--notes", "50000", "--shape", "wide"], "50,000 children of one note"),
    "three50k": (["--notes", "50000", "--shape", "three"], "three levels, 50,000"),
    "clones50k": (["--notes", "50000", "--links", "0.3"], "50,000 with 30% clones"),
}
GROWTH = ["n1k", "n10k", "n100k", "flat50k", "wide12k", "wide25k", "wide50k", "three50k",
          "clones50k"]


def run(command, **kwargs):
    """Runs a step of the preparation; what it prints goes to standard error."""
    print("+", " ".join(command), file=sys.stderr, flush=True)
    kwargs.setdefault("stdout", sys.stderr)
    subprocess.run(command, check=True, **kwargs)


def build():
    run(["cmake", "--preset", "release"], cwd=SOURCE, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "release", "--target", "bench_figures"], cwd=SOURCE)


def tree(folder, name):
    path = os.path.join(folder, name + ".xml")
    if not os.path.exists(path):
        run([sys.executable, os.path.join(HERE, "generate_db.py"), path + ".part"] +
            TREES[name][0])
        os.replace(path + ".part", path)
    return path


def figures(mode, database, runs, env):
    out = subprocess.run([BINARY, mode, database, str(runs)], check=True, env=env,
                         stdout=subprocess.PIPE, text=True).stdout
    return {m.group(1): float(m.group(2))
            for m in re.finditer(r"^FIG (\S+) (\S+)$", out, re.MULTILINE)}


def timed_process(mode, folder, env):
    """Seconds from start to exit of one process, and its peak resident memory in MiB."""
    start = time.perf_counter()
    process = subprocess.Popen([BINARY, mode], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("%s failed in %s" % (mode, folder))
    return seconds, usage.ru_maxrss / 1024


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def workspace(database):
    folder = tempfile.mkdtemp(prefix="kbk-start-")
    shutil.copy(database, os.path.join(folder, "db.xml"))
    # Every exit leaves a backup beside the database, which the next start compares with it.
    shutil.copy(database, os.path.join(folder, "temp.xml"))
    os.mkdir(os.path.join(folder, "img"))
    open(os.path.join(folder, "sync.bat"), "w").close()
    with open(os.path.join(folder, "settings.json"), "w") as f:
        f.write('{"current": {"database": "db.xml", "img_dir": "img", "watch_period": 0, '
                '"auto_save_period": 0, "auto_sync_period": 0, "sync_script": "sync.bat"}}')
    with open(os.path.join(folder, "kbk.ini"), "w") as f:
        f.write("settings.json")
    return folder


def start_figures(database, runs, env):
    folder = workspace(database)
    try:
        shown, floor, memory, floor_memory = [], [], [], []
        for _ in range(runs):
            seconds, mib = timed_process("start", folder, env)
            shown.append(seconds)
            memory.append(mib)
            seconds, mib = timed_process("floor", folder, env)
            floor.append(seconds)
            floor_memory.append(mib)
        saved = median([timed_process("start-save", folder, env)[1] for _ in range(3)])
        return {"start": median(shown) * 1000, "start_floor": median(floor) * 1000,
                "memory_start": median(memory), "memory_saves": saved,
                "memory_floor": median(floor_memory)}
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def display_environment():
    """A private X server for the start figure when one can be started; offscreen otherwise."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    if shutil.which("Xvfb"):
        for number in range(91, 120):
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or \
                    os.path.exists("/tmp/.X%d-lock" % number):
                continue
            server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % number):
                    env["DISPLAY"] = ":%d" % number
                    env["QT_QPA_PLATFORM"] = "xcb"
                    return env, server, "Xvfb"
                time.sleep(0.1)
            server.send_signal(signal.SIGTERM)
            server.wait()
            break
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env, None, "offscreen"


def ratio(value, floor):
    return value / floor if floor else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default=os.path.join(tempfile.gettempdir(), "kbk-bench"),
                        help="where the generated trees are kept")
    parser.add_argument("--runs", type=int, default=5, help="runs per figure (median)")
    parser.add_argument("--notes", default="10000,100000",
                        help="sizes for the main table: 1000, 10000, 100000 or 100000-long "
                             "(texts of about 500 bytes, half in Russian: 64 MiB)")
    parser.add_argument("--star-runs", type=int, default=0,
                        help="fewer runs for '*' alone, where it takes minutes")
    parser.add_argument("--no-build", action="store_true", help="use the program as built")
    parser.add_argument("--no-growth", action="store_true", help="skip the growth table")
    parser.add_argument("--reader", action="store_true",
                        help="only the reader's figures: readXml, the start and its memory")
    args = parser.parse_args()

    if not args.no_build:
        build()
    os.makedirs(args.dir, exist_ok=True)
    names = {"1000": "n1k", "10000": "n10k", "100000": "n100k", "100000-long": "n100k-long"}
    main_trees = [names[n] for n in args.notes.split(",")]
    if args.reader:
        args.no_growth = True
    for name in main_trees + ([] if args.no_growth else GROWTH):
        tree(args.dir, name)

    quiet = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    if args.star_runs:
        quiet["KBK_STAR_RUNS"] = str(args.star_runs)
    display, server, platform = display_environment()
    results = {}
    growth = {}
    try:
        for name in main_trees:
            database = tree(args.dir, name)
            r = figures("xml", database, args.runs, quiet)
            if not args.reader:
                r.update(figures("window", database, args.runs, quiet))
                r.update(figures("stall", database, args.runs, quiet))
            r.update(start_figures(database, args.runs, display))
            r["file_mib"] = os.path.getsize(database) / 2 ** 20
            results[name] = r
        if not args.no_growth:
            for name in GROWTH:
                database = tree(args.dir, name)
                g = figures("xml", database, args.runs, quiet)
                g.update(figures("window-quick", database, args.runs, quiet))
                growth[name] = g
    finally:
        if server:
            server.send_signal(signal.SIGTERM)
            server.wait()

    rows = [
        # label, value key, floor key, unit, target text, test of the value and ratio
        ("readXml", "read", "read_floor", "ms", "<= 1.2 x floor", lambda v, q: q <= 1.2),
        ("readXml against the reader before it (tinyxml2's document, then the tree)", "read",
         "read_before", "ms", "<= 0.5 x before", lambda v, q: q <= 0.5),
        ("start to a shown, filled window, against the time allowed", "start", None, "ms",
         "<= 800 ms", lambda v, q: v <= 800),
        ("start to a shown, filled window (%s)" % platform, "start", "start_floor", "ms",
         "<= 1.4 x floor", lambda v, q: q <= 1.4),
        ("writeXml", "write", "write_floor", "ms", "<= 1.5 x floor", lambda v, q: q <= 1.5),
        ("full save after one edit", "save", "save_floor", "ms", "<= 1.5 x floor",
         lambda v, q: q <= 1.5),
        ("longest stall of the window during an auto-save", "autosave_stall", None, "ms",
         "<= 50 ms", lambda v, q: v <= 50),
        ("longest stall of the window during a full save after one edit", "save_stall", None,
         "ms", "<= 100 ms", lambda v, q: v <= 100),
        ("search keystroke, worst of typing zqx and report", "search_keystroke", None, "ms",
         "<= 50 ms", lambda v, q: v <= 50),
        ("search keystroke, worst of typing report budget meeting", "search_words_keystroke",
         None, "ms", "<= 50 ms", lambda v, q: v <= 50),
        ("search keystroke, worst of typing report budget -draft",
         "search_words_exclusion_keystroke", None, "ms", "<= 50 ms", lambda v, q: v <= 50),
        ("repaint, Planned and Elapsed on, all collapsed", "repaint_columns", "repaint_title",
         "ms", "<= 2 x title alone", lambda v, q: q <= 2),
        ("'*' on a branch (items: star_items)", "star", None, "ms", "<= 300 ms",
         lambda v, q: v <= 300),
        ("first search after expanding the widest parent (rows: widest_rows)",
         "search_after_expand", None, "ms", "<= 100 ms", lambda v, q: v <= 100),
        ("peak memory at start", "memory_start", "file_mib", "MiB", "<= 3 x file size",
         lambda v, q: q <= 3),
        ("peak memory with two saves", "memory_saves", "file_mib", "MiB", "<= 3 x file size",
         lambda v, q: q <= 3),
        ("peak memory at start, against the memory allowed", "memory_start", "file_mib", "MiB",
         "<= 3.5 x file size", lambda v, q: q <= 3.5),
    ]
    print()
    print("Medians of %d runs; start figure on %s." % (args.runs, platform))
    for name in main_trees:
        r = results[name]
        print()
        print("%s (%s, %.1f MiB, %d notes)" % (TREES[name][1], name, r["file_mib"], r["notes"]))
        print("| Figure | Value | Floor | Ratio | Target | Met |")
        print("|---|---:|---:|---:|---|---|")
        for label, key, floor_key, unit, target, met in rows:
            if key not in r:
                continue
            label = re.sub(r"\b(star_items|widest_rows)\b",
                           lambda m: "%d" % r.get(m.group(1), 0), label)
            value = r.get(key)
            floor = r.get(floor_key) if floor_key else None
            q = ratio(value, floor) if floor else None
            print("| %s | %.1f %s | %s | %s | %s | %s |" % (
                label, value, unit, "%.1f %s" % (floor, unit) if floor else "-",
                "%.2f" % q if q is not None else "-", target,
                "yes" if met(value, q) else "NO"))
        extras = [
            ("writeXml's bytes alone (toXml)", "%.1f ms", ("tobytes",)),
            ("auto-save, from the call to its end", "%.1f ms", ("autosave_time",)),
            ("full save after one edit, from the call to its end, the window going on",
             "%.1f ms", ("save_time",)),
            ("longest stall of the window during a full save after a tree command", "%.1f ms",
             ("save_after_command_stall",)),
            ("first keystroke, search", "%.1f ms", ("search_first_keystroke",)),
            ("repaint right after an edit of a planned time", "%.1f ms",
             ("repaint_columns_after_edit",)),
            ("expanding the widest parent", "%.1f ms", ("expand_widest",)),
            ("both time columns on and off again, all collapsed; with the widest parent "
             "expanded", "%.1f ms; %.1f ms", ("switch_columns", "switch_columns_expanded")),
        ]
        for label, form, keys in extras:
            if all(k in r for k in keys):
                print("| (extra) %s | %s | | | | |" % (label, form % tuple(r[k] for k in keys)))
        print("| (extra) written file identical to the input | %s | | | | |" %
              ("yes" if r["write_identical"] else "NO"))
        print("| (extra) peak memory of the start floor's process | %.1f MiB | | %.2f x file "
              "| | |" % (r["memory_floor"], r["memory_floor"] / r["file_mib"]))
    if "wide50k" in growth:
        value = growth["wide50k"]["search_after_expand"]
        print()
        print("| Figure | Value | Target | Met |")
        print("|---|---:|---|---|")
        print("| first search after expanding 50,000 children of one note | %.1f ms | <= 100 ms "
              "| %s |" % (value, "yes" if value <= 100 else "NO"))

    if growth:
        print()
        print("Growth (ms, and microseconds per note in brackets)")
        print("| Tree | Notes | readXml | writeXml | search keystroke | search after expanding"
              " the widest parent | repaint with columns |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for name in GROWTH:
            g = growth[name]
            n = g["notes"]
            cells = []
            for key in ("read", "write", "search_keystroke", "search_after_expand",
                        "repaint_columns"):
                cells.append("%.1f (%.2f)" % (g[key], g[key] * 1000 / n))
            print("| %s | %d | %s |" % (TREES[name][1], n, " | ".join(cells)))


if __name__ == "__main__":
    main()
