#!/usr/bin/env python3
"""Memory of a set of processes and all their descendants.

    pss.py PID...            prints: PSS_kB OWN_kB PROCESS_COUNT
    pss.py --detail PID...   also lists each process and its biggest mappings (to stderr)

PSS (proportional set size, /proc/PID/smaps_rollup) shares every page among
all the processes on the machine that map it, so it moves when other programs
using the same libraries start or stop beside the benchmark. OWN counts every
page resident in the set once, shared or not (the page frames named by
/proc/PID/pagemap; reading them needs root, else OWN is 0): what the set of
processes would occupy if it ran alone, whatever else runs.
"""
import array
import collections
import os
import sys

PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
PAGE = PAGE_KB * 1024


def tree(roots):
    children = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(d))
    todo, seen = list(roots), set()
    while todo:
        p = todo.pop()
        if p not in seen:
            seen.add(p)
            todo += children.get(p, [])
    return sorted(seen)


def mappings(pid):
    """(start, end, name, rss_kb, pss_kb) of each mapping of pid."""
    result, current = [], None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split()
            if not fields[0].endswith(":") and "-" in fields[0]:
                start, end = (int(x, 16) for x in fields[0].split("-"))
                name = " ".join(fields[5:]) if len(fields) > 5 else "[anon]"
                current = [start, end, name, 0, 0]
                result.append(current)
            elif fields[0] == "Rss:":
                current[3] = int(fields[1])
            elif fields[0] == "Pss:":
                current[4] = int(fields[1])
    return result


def frames(pid, maps, into):
    """Adds the page frame numbers of pid's resident pages to the set `into`."""
    try:
        pagemap = open("/proc/%d/pagemap" % pid, "rb", buffering=0)
    except OSError:
        return True  # ended (or is ending) meanwhile
    with pagemap:
        for start, end, _, rss, _ in maps:
            if rss == 0:
                continue
            entries = array.array("Q")
            try:
                pagemap.seek(start // PAGE * 8)
                entries.frombytes(pagemap.read((end - start) // PAGE * 8))
            except OSError:
                return True
            for e in entries:
                if e >> 63:  # present
                    pfn = e & ((1 << 55) - 1)
                    if pfn == 0:  # frames hidden from an unprivileged reader
                        print("pss.py: page frames not readable (needs root): OWN is 0", file=sys.stderr)
                        return False
                    into.add(pfn)
    return True


def main(argv):
    detail = argv[:1] == ["--detail"]
    pids = tree(int(p) for p in argv[1 if detail else 0:])
    pss_total, own, counted, own_ok = 0, set(), 0, True
    by_name = collections.Counter()
    for pid in pids:
        try:
            maps = mappings(pid)
            with open("/proc/%d/cmdline" % pid) as f:
                command = f.read().replace("\0", " ").strip()
            own_ok = frames(pid, maps, own) and own_ok
        except (OSError, ValueError):
            continue  # ended meanwhile
        counted += 1
        pss = sum(m[4] for m in maps)
        pss_total += pss
        if detail:
            names = collections.Counter()
            for m in maps:
                names[m[2]] += m[4]
            by_name.update(names)
            print("%7d %8d kB PSS  %s" % (pid, pss, command[:100]), file=sys.stderr)
            for name, kb in names.most_common(8):
                print("        %8d  %s" % (kb, name[:90]), file=sys.stderr)
    if detail:
        print("  all processes, by mapping (PSS kB):", file=sys.stderr)
        for name, kb in by_name.most_common(20):
            print("        %8d  %s" % (kb, name[:90]), file=sys.stderr)
    print(pss_total, len(own) * PAGE_KB if own_ok else 0, counted)


if __name__ == "__main__":
    main(sys.argv[1:])
