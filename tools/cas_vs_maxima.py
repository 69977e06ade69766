#!/usr/bin/env python3
"""The algebra engine against Maxima on the texts of bench/cas_vs_maxima.tsv.

Our side is the Google Benchmark program cas_vs_maxima (a Release build with
-DTLX_BENCH=ON); Maxima's side is one batch run of `maxima --very-quiet` in
which every text is timed by its own loop (Maxima's start-up and each text's
first run excluded). Both sides do a command line's work in each timed run: our
side parses the text, evaluates, prints the result and resets; Maxima's side
parses the text (eval_string), evaluates, makes the result's text (string) and
prints it (to a null stream). Prints per text our time, Maxima's, the ratio
ours/Maxima, then the median ratio of each kind of text, and over all texts the
median, the 90th percentile and the worst. Texts whose two sides do different
work (marked in the table's fourth column) are shown but left out of the summary.

    tools/cas_vs_maxima.py --bench build/bench/bench/cas_vs_maxima
    tools/cas_vs_maxima.py --bench ... --only integral   # one kind of text
    tools/cas_vs_maxima.py --bench ... --repeat 3        # fastest of three runs per side
    tools/cas_vs_maxima.py --bench ... --results         # each side's result beside its time

Maxima is installed by tools/setup.sh for this script only.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "bench", "cas_vs_maxima.tsv")


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        header_seen = False
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if not header_seen:
                header_seen = True
                continue
            cells = line.split("\t")
            kind, engine, maxima = cells[:3]
            rows.append((kind, engine, maxima, cells[3] if len(cells) > 3 else ""))
    return rows


def label(engine_text):
    """The engine's text with its escapes shown as the characters they stand for."""
    names = {r"\xEE\x02": "e", r"\xEE\x05": "∞", r"\xEE\x51": "Σ", r"\xEE\x53": "∫", r"\xED\xFC": "⁻¹"}
    for k, v in names.items():
        engine_text = engine_text.replace(k, v)
    return engine_text


# Each text runs once untimed (its result's text printed for --results), then n
# times with n doubled until the loop takes min_time seconds of processor time; a
# text Maxima refuses prints ERR. Each run parses the text, evaluates it, makes the
# result's one-line text and prints that to a null stream, as our side parses,
# evaluates and prints. Maxima's names are dynamically scoped: the helpers' own
# names must not be names the texts use (n, k, f).
MAXIMA_PRELUDE = """display2d:false$
linel:100000$
tlx_null: openw("/dev/null")$
tlx_once(tlx_s) := block([tlx_o], tlx_o: string(eval_string(tlx_s)), with_stdout(tlx_null, print(tlx_o)), tlx_o)$
tlx_time(tlx_s, tlx_min) := block([tlx_n:1, tlx_t0, tlx_t],
  print("TLXR", tlx_once(tlx_s)),
  do (tlx_t0: elapsed_run_time(),
      for tlx_i thru tlx_n do tlx_once(tlx_s),
      tlx_t: elapsed_run_time() - tlx_t0,
      if tlx_t >= tlx_min then return(tlx_t/tlx_n),
      tlx_n: 2*tlx_n))$
tlx_run(tlx_k, tlx_s, tlx_min) := block([tlx_r],
  tlx_r: errcatch(tlx_time(tlx_s, tlx_min)),
  if tlx_r = [] then print("TLX", tlx_k, "ERR") else print("TLX", tlx_k, first(tlx_r)))$
"""


def maxima_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def run_maxima(rows, min_time, timeout):
    lines = [MAXIMA_PRELUDE]
    for k, row in enumerate(rows):
        lines.append("tlx_run(%d, %s, %s)$\n" % (k, maxima_string(row[2]), min_time))
    with tempfile.NamedTemporaryFile("w", suffix=".mac", delete=False) as f:
        f.write("".join(lines))
        path = f.name
    try:
        # Questions Maxima would ask (the sign of a name) meet the end of input and fail the text.
        out = subprocess.run(["maxima", "--very-quiet", "-b", path], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=timeout).stdout
    finally:
        os.unlink(path)
    times, results = {}, {}
    pending = None
    for line in out.splitlines():
        if line.startswith("TLXR "):
            pending = line[5:].strip()
            continue
        m = re.match(r"^TLX (\d+) (\S+)\s*$", line)
        if m:
            k = int(m.group(1))
            times[k] = None if m.group(2) == "ERR" else float(m.group(2))
            results[k] = pending if m.group(2) != "ERR" else "ERR"
            pending = None
    return times, results


def run_ours(bench, rows, min_time):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=%s" % min_time],
                         capture_output=True, text=True, errors="replace", check=True).stdout
    times, results = {}, {}
    for b in json.loads(out, strict=False)["benchmarks"]:  # labels may hold control bytes
        m = re.match(r"Text/(\d+)", b["name"])
        if not m or b.get("run_type", "iteration") != "iteration":
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        # A row timed by hand (the command line without its set-up, in the thread's processor
        # time) reports that time in the real-time field.
        times[int(m.group(1))] = b["real_time" if "manual_time" in b["name"] else "cpu_time"] * scale
        results[int(m.group(1))] = b.get("label", "").split(": ", 1)[-1]
    return times, results


def percentile90(values):
    return values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]


def show(seconds):
    if seconds is None:
        return "-"
    if seconds < 1e-3:
        return "%.1f µs" % (seconds * 1e6)
    if seconds < 1:
        return "%.2f ms" % (seconds * 1e3)
    return "%.2f s" % seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=os.path.join(ROOT, "build", "bench", "bench", "cas_vs_maxima"))
    parser.add_argument("--table", default=TABLE)
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds of timing per text and side")
    parser.add_argument("--only", help="only the texts of this kind")
    parser.add_argument("--timeout", type=float, default=1800)
    parser.add_argument("--results", action="store_true", help="print each side's result under its time")
    parser.add_argument("--repeat", type=int, default=1,
                        help="runs of each side, alternating; each text keeps its fastest time on each side "
                             "(on a loaded machine the least disturbed run)")
    args = parser.parse_args()

    rows = read_table(args.table)
    have_bench = os.access(args.bench, os.X_OK)
    if not have_bench:
        print("no benchmark program at %s: Maxima's times only" % args.bench, file=sys.stderr)
    parser_results = args.results
    ours, theirs = {}, {}
    our_results, their_results = {}, {}

    def keep_fastest(into, times):
        for k, t in times.items():
            if t is not None and (into.get(k) is None or t < into[k]):
                into[k] = t
            elif k not in into:
                into[k] = t

    for _ in range(max(1, args.repeat)):
        if have_bench:
            times, results = run_ours(args.bench, rows, args.min_time)
            keep_fastest(ours, times)
            our_results.update(results)
        times, results = run_maxima(rows, args.min_time, args.timeout)
        keep_fastest(theirs, times)
        their_results.update(results)

    ratios = []
    by_kind = {}
    print("%-4s %-9s %-52s %12s %12s %9s" % ("#", "kind", "text", "ours", "Maxima", "ratio"))
    for k, (kind, engine, _, note) in enumerate(rows):
        if args.only and kind != args.only:
            continue
        a, b = ours.get(k), theirs.get(k)
        ratio = a / b if a is not None and b else None
        if ratio is not None and not note:
            ratios.append((ratio, k))
            by_kind.setdefault(kind, []).append(ratio)
        print("%-4d %-9s %-52s %12s %12s %9s%s" % (k, kind, label(engine)[:52], show(a), show(b),
                                                   "-" if ratio is None else "%.2f" % ratio,
                                                   "  (not compared: %s)" % note if note else ""))
        if parser_results:
            print("       ours:   %s" % our_results.get(k, "-"))
            print("       Maxima: %s" % their_results.get(k, "-"))
    if not ratios:
        return 0 if not ours else 1
    print()
    print("%-9s %6s %8s %8s %8s" % ("kind", "texts", "median", "p90", "worst"))
    for kind in sorted(by_kind):
        v = sorted(by_kind[kind])
        print("%-9s %6d %8.2f %8.2f %8.2f" % (kind, len(v), statistics.median(v), percentile90(v), v[-1]))
    values = sorted(r for r, _ in ratios)
    worst = max(ratios)
    slower = sum(1 for r in values if r > 1)
    skipped = sum(1 for row in rows if row[3] and (not args.only or row[0] == args.only))
    print()
    print("texts compared: %d (%d left out as different work); slower than Maxima: %d" %
          (len(values), skipped, slower))
    print("median ratio: %.2f  median of the kinds' medians: %.2f  90th percentile: %.2f  worst: %.2f (#%d %s)" %
          (statistics.median(values), statistics.median(statistics.median(v) for v in by_kind.values()),
           percentile90(values), worst[0], worst[1], label(rows[worst[1]][1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
