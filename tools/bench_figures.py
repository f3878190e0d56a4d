#!/usr/bin/env python3
"""Writes the figures of one `make bench` run into docs/performance.md, so that the document
shows what the benches measure now.

    bench_figures.py BUILD DOC LOAD

BUILD/bench/figures.txt: what the benches printed, one "name: value unit" line a figure. LOAD:
the load average when they started. The table between the markers in DOC is written again,
under a line that says where and when the benches ran: one row a figure, in the order
printed; the Goal column is kept from the table as it was (edit the goals there, by hand), a
new figure's goal is "—". Exits 1, with DOC untouched, when a goal names a figure that no
bench printed.
"""
import datetime
import os
import platform
import re
import sys

BEGIN = "<!-- figures of make bench: begin (make bench writes this table; edit only the goals) -->"
END = "<!-- figures of make bench: end -->"


def figures(path):
    found = []
    with open(path, encoding="utf-8") as text:
        for line in text:
            # The value is what follows the last ": " (a name may hold one).
            name, colon, value = line.rstrip("\n").rpartition(": ")
            if colon and name.strip() and value.strip() and not line.startswith("#"):
                found.append((name.strip(), value.strip()))
    return found


def machine(build, load_before):
    model = "an unknown processor"
    with open("/proc/cpuinfo", encoding="utf-8") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    build_type = "RelWithDebInfo"  # the project's default, where the cache names none
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_BUILD_TYPE:") and line.split("=", 1)[1].strip():
                build_type = line.split("=", 1)[1].strip()
    cores = len(os.sched_getaffinity(0))
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"{when}, {platform.system()} {platform.release()}, {model}, {cores} of "
            f"{os.cpu_count()} cores, load average {load_before} at the start and "
            f"{os.getloadavg()[0]:.2f} at the end, a {build_type} build")


def cell(text):
    return text.replace("|", "\\|")


def main():
    build, doc_path, load_before = sys.argv[1], sys.argv[2], sys.argv[3]
    figures_path = os.path.join(build, "bench", "figures.txt")
    doc = open(doc_path, encoding="utf-8").read()
    if BEGIN not in doc or END not in doc:
        sys.exit(f"{doc_path}: no table between the markers {BEGIN!r} and {END!r}")
    before, rest = doc.split(BEGIN, 1)
    old, after = rest.split(END, 1)
    goals = {}
    for row in old.splitlines():
        parts = [p.strip() for p in re.split(r"(?<!\\)\|", row)[1:-1]]
        if len(parts) == 3 and parts[0].startswith("`"):
            goals[parts[0].strip("`").replace("\\|", "|")] = parts[1]
    measured = figures(figures_path)
    if not measured:
        sys.exit(f"{figures_path}: no figures")
    names = {name for name, _ in measured}
    missing = [name for name, goal in goals.items() if goal not in ("", "—") and name not in names]
    if missing:
        sys.exit("figures with a goal that no bench printed: " + ", ".join(missing))
    rows = [f"Measured by the last `make bench`: {machine(build, load_before)}.", "",
            "| Figure | Goal | Measured |",
            "| --- | --- | --- |"]
    for name, value in measured:
        rows.append(f"| `{cell(name)}` | {goals.get(name, '—')} | {cell(value)} |")
    new = before + BEGIN + "\n" + "\n".join(rows) + "\n" + END + after
    with open(doc_path, "w", encoding="utf-8") as out:
        out.write(new)
    print(f"{doc_path}: {len(measured)} figures written")


if __name__ == "__main__":
    main()
