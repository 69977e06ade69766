#!/usr/bin/env python3
"""The algebra engine against Maxima on the texts of bench/cas_vs_maxima.tsv.

Our side is the Google Benchmark program cas_vs_maxima (a Release build with
-DTLX_BENCH=ON); Maxima's side is one batch run of `maxima --very-quiet` in
which every text is timed by its own loop (Maxima's start-up and each text's
first run excluded). Prints per text our time, Maxima's, the ratio ours/Maxima
and at the end the median ratio, the 90th percentile and the worst text.

    tools/cas_vs_maxima.py --bench build/bench/bench/cas_vs_maxima
    tools/cas_vs_maxima.py --bench ... --only integral   # one kind of text
    tools/cas_vs_maxima.py --bench ... --repeat 3        # fastest of three runs per side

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
            kind, engine, maxima = line.split("\t")
            rows.append((kind, engine, maxima))
    return rows


def label(engine_text):
    """The engine's text with its escapes shown as the characters they stand for."""
    names = {r"\xEE\x02": "e", r"\xEE\x05": "∞", r"\xEE\x51": "Σ", r"\xEE\x53": "∫", r"\xED\xFC": "⁻¹"}
    for k, v in names.items():
        engine_text = engine_text.replace(k, v)
    return engine_text


# Each text runs once untimed, then n times with n doubled until the loop
# takes min_time seconds of processor time; a text Maxima refuses prints ERR.
# Maxima's names are dynamically scoped: the helpers' own names must not be
# names the texts use (n, k, f).
MAXIMA_PRELUDE = """display2d:false$
tlx_time(tlx_f, tlx_min) := block([tlx_n:1, tlx_t0, tlx_t],
  tlx_f(),
  do (tlx_t0: elapsed_run_time(),
      for tlx_i thru tlx_n do tlx_f(),
      tlx_t: elapsed_run_time() - tlx_t0,
      if tlx_t >= tlx_min then return(tlx_t/tlx_n),
      tlx_n: 2*tlx_n))$
tlx_run(tlx_k, tlx_f, tlx_min) := block([tlx_r],
  tlx_r: errcatch(tlx_time(tlx_f, tlx_min)),
  if tlx_r = [] then print("TLX", tlx_k, "ERR") else print("TLX", tlx_k, first(tlx_r)))$
"""


def run_maxima(rows, min_time, timeout):
    lines = [MAXIMA_PRELUDE]
    for k, (_, _, text) in enumerate(rows):
        lines.append("tlx_run(%d, lambda([], %s), %s)$\n" % (k, text, min_time))
    with tempfile.NamedTemporaryFile("w", suffix=".mac", delete=False) as f:
        f.write("".join(lines))
        path = f.name
    try:
        # Questions Maxima would ask (the sign of a name) meet the end of input and fail the text.
        out = subprocess.run(["maxima", "--very-quiet", "-b", path], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=timeout).stdout
    finally:
        os.unlink(path)
    times = {}
    for m in re.finditer(r"^TLX (\d+) (\S+)\s*$", out, re.M):
        times[int(m.group(1))] = None if m.group(2) == "ERR" else float(m.group(2))
    return times


def run_ours(bench, rows, min_time):
    out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_min_time=%s" % min_time],
                         capture_output=True, text=True, errors="replace", check=True).stdout
    times = {}
    for b in json.loads(out, strict=False)["benchmarks"]:  # labels may hold control bytes
        m = re.match(r"Text/(\d+)", b["name"])
        if not m or b.get("run_type", "iteration") != "iteration":
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        times[int(m.group(1))] = b["cpu_time"] * scale
    return times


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
    parser.add_argument("--repeat", type=int, default=1,
                        help="runs of each side, alternating; each text keeps its fastest time on each side "
                             "(on a loaded machine the least disturbed run)")
    args = parser.parse_args()

    rows = read_table(args.table)
    have_bench = os.access(args.bench, os.X_OK)
    if not have_bench:
        print("no benchmark program at %s: Maxima's times only" % args.bench, file=sys.stderr)
    ours, theirs = {}, {}

    def keep_fastest(into, times):
        for k, t in times.items():
            if t is not None and (into.get(k) is None or t < into[k]):
                into[k] = t
            elif k not in into:
                into[k] = t

    for _ in range(max(1, args.repeat)):
        if have_bench:
            keep_fastest(ours, run_ours(args.bench, rows, args.min_time))
        keep_fastest(theirs, run_maxima(rows, args.min_time, args.timeout))

    ratios = []
    print("%-4s %-9s %-52s %12s %12s %9s" % ("#", "kind", "text", "ours", "Maxima", "ratio"))
    for k, (kind, engine, _) in enumerate(rows):
        if args.only and kind != args.only:
            continue
        a, b = ours.get(k), theirs.get(k)
        ratio = a / b if a is not None and b else None
        if ratio is not None:
            ratios.append((ratio, k))
        print("%-4d %-9s %-52s %12s %12s %9s" % (k, kind, label(engine)[:52], show(a), show(b),
                                                 "-" if ratio is None else "%.2f" % ratio))
    if not ratios:
        return 0 if not ours else 1
    values = sorted(r for r, _ in ratios)
    worst = max(ratios)
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    slower = sum(1 for r in values if r > 1)
    print()
    print("texts compared: %d; slower than Maxima: %d" % (len(values), slower))
    print("median ratio: %.2f  90th percentile: %.2f  worst: %.2f (#%d %s)" %
          (statistics.median(values), p90, worst[0], worst[1], label(rows[worst[1]][1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
