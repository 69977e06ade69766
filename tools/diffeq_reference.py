#!/usr/bin/python3
"""Reference values of the differential-equation solver.

Writes, with a fixed seed, two tables into a folder (default
tests/apps/diffeq/data):

  cash_karp_steps.tsv  one Cash-Karp step per row: the right-hand side's
                       name, x, h, the state (components joined by ","),
                       the new state and the error estimate, computed in
                       Python's decimal at 30 digits with the tableau's
                       constants cut to 15 significant digits, as the
                       12-byte numbers hold them. Right-hand sides: x-y,
                       x*y, -y (one variable) and the system {y, -x}
                       (x' = y, y' = -x, over t).
  curves.tsv           reference solutions from scipy.integrate.solve_ivp
                       (DOP853, rtol and atol 1e-12) on a grid of step 0.02
                       of the independent variable over -7.7 .. 7.7, rows
                       "name, independent value, component values", kept
                       where every component lies within -6 .. 6: y' = x-y
                       from (0, 0), y' = -y from (0, 1), y'' = -y as the
                       system {y2, -y1} from x = 0, y1 = 1, y2 = 0, and the
                       plane system {x' = y, y' = -x} from t = 0, (1, 0).

Inputs are decimal texts of at most 15 significant digits, exact on every
decimal backend. With --check FOLDER the tables are computed again and
compared with those in FOLDER (tools/reference_compare.py): a value that
differs by more than 1e-9 relative (on the curves, and 1e-9 of the row's largest
number) fails.
"""
import argparse
import os
import random
import sys
from decimal import ROUND_DOWN, Context, Decimal, localcontext

import numpy as np
from scipy.integrate import solve_ivp

from reference_compare import REL, compare_file

SEED = 104104
STEPS_PER_RHS = 12

TABLEAU = {
    "a2": "0.2", "a3": "0.3", "a4": "0.6", "a5": "1", "a6": "0.875",
    "b21": "0.2",
    "b31": "0.075", "b32": "0.225",
    "b41": "0.3", "b42": "-0.9", "b43": "1.2",
    "b51": "-0.2037037037037037037", "b52": "2.5", "b53": "-2.592592592592592592", "b54": "1.296296296296296296",
    "b61": "0.02949580439814814814", "b62": "0.341796875", "b63": "0.0415943287037037037",
    "b64": "0.4003454137731481481", "b65": "0.061767578125",
    "c1": "0.09788359788359788359", "c3": "0.4025764895330112721", "c4": "0.2104377104377104377",
    "c6": "0.2891022021456804065",
    "d1": "-0.004293774801587301592", "d3": "0.01866858609385783299", "d4": "-0.03415502683080808081",
    "d5": "-0.01932198660714285714", "d6": "0.03910220214568040655",
}


def cut15(text):
    return Context(prec=15, rounding=ROUND_DOWN).create_decimal(Decimal(text))


K = {name: cut15(text) for name, text in TABLEAU.items()}

# Right-hand sides: f(x, y) -> list of derivatives, y a list of components.
RHS = {
    "x-y": (1, lambda x, y: [x - y[0]]),
    "x*y": (1, lambda x, y: [x * y[0]]),
    "-y": (1, lambda x, y: [-y[0]]),
    "{y,-x}": (2, lambda t, y: [y[1], -y[0]]),
}


def cash_karp(f, x, y, h):
    n = len(y)
    k1 = f(x, y)
    k2 = f(x + K["a2"] * h, [y[i] + h * (K["b21"] * k1[i]) for i in range(n)])
    k3 = f(x + K["a3"] * h, [y[i] + h * (K["b31"] * k1[i] + K["b32"] * k2[i]) for i in range(n)])
    k4 = f(x + K["a4"] * h, [y[i] + h * (K["b41"] * k1[i] + K["b42"] * k2[i] + K["b43"] * k3[i]) for i in range(n)])
    k5 = f(x + K["a5"] * h, [y[i] + h * (K["b51"] * k1[i] + K["b52"] * k2[i] + K["b53"] * k3[i] + K["b54"] * k4[i])
                             for i in range(n)])
    k6 = f(x + K["a6"] * h, [y[i] + h * (K["b61"] * k1[i] + K["b62"] * k2[i] + K["b63"] * k3[i] + K["b64"] * k4[i] +
                                         K["b65"] * k5[i]) for i in range(n)])
    new = [y[i] + h * (K["c1"] * k1[i] + K["c3"] * k3[i] + K["c4"] * k4[i] + K["c6"] * k6[i]) for i in range(n)]
    err = [h * (K["d1"] * k1[i] + K["d3"] * k3[i] + K["d4"] * k4[i] + K["d5"] * k5[i] + K["d6"] * k6[i])
           for i in range(n)]
    return new, err


def text(d):
    return format(Context(prec=20).create_decimal(d).normalize(), "f") if d == d else "nan"


def number_text(rng, lo, hi, digits=6):
    return f"{rng.uniform(lo, hi):.{digits}f}"


def steps_table():
    rng = random.Random(SEED)
    rows = []
    with localcontext() as ctx:
        ctx.prec = 30
        for name, (n, f) in RHS.items():
            for _ in range(STEPS_PER_RHS):
                x = number_text(rng, -5, 5)
                y = [number_text(rng, -3, 3) for _ in range(n)]
                h = number_text(rng, 0.001, 0.5)
                if rng.random() < 0.5:
                    h = "-" + h
                new, err = cash_karp(f, Decimal(x), [Decimal(v) for v in y], Decimal(h))
                rows.append([name, x, h, ",".join(y), ",".join(text(v) for v in new), ",".join(text(v) for v in err)])
    return rows


def solve(f, x0, y0, lo, hi, step):
    grid = np.round(np.arange(lo, hi + step / 2, step), 10)
    back = grid[grid <= x0][::-1]
    fwd = grid[grid >= x0]
    out = {}
    for part in (back, fwd):
        if len(part) < 2:
            continue
        s = solve_ivp(f, (part[0], part[-1]), y0, method="DOP853", rtol=1e-12, atol=1e-12, t_eval=part)
        for t, col in zip(s.t, s.y.T):
            out[round(float(t), 10)] = list(col)
    return sorted(out.items())


def curves_table():
    rows = []
    cases = [
        ("x-y", lambda x, y: [x - y[0]], [0.0]),
        ("-y", lambda x, y: [-y[0]], [1.0]),
        ("{y2,-y1}", lambda x, y: [y[1], -y[0]], [1.0, 0.0]),
        ("{y,-x}", lambda t, y: [y[1], -y[0]], [1.0, 0.0]),
    ]
    for name, f, y0 in cases:
        for t, ys in solve(f, 0.0, y0, -7.7, 7.7, 0.02):
            if all(abs(v) <= 6 for v in ys):
                rows.append([name, f"{t:.10g}"] + [f"{v:.13g}" for v in ys])
    return rows


def write(folder):
    os.makedirs(folder, exist_ok=True)
    for file, rows in (("cash_karp_steps.tsv", steps_table()), ("curves.tsv", curves_table())):
        with open(os.path.join(folder, file), "w") as out:
            for row in rows:
                out.write("\t".join(row) + "\n")


def check(folder):
    bad = 0
    # The steps are decimal arithmetic, the same everywhere, and a step's error estimate is small
    # beside its state: no floor. A component near 0 on a curve is within the solver's absolute
    # tolerance: the row's largest number gives the floor.
    for file, rows, row in (("cash_karp_steps.tsv", steps_table(), 0.0), ("curves.tsv", curves_table(), REL)):
        bad += compare_file(os.path.join(folder, file), ["\t".join(r) for r in rows], row=row)
    return bad


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default="tests/apps/diffeq/data")
    parser.add_argument("--check", metavar="FOLDER")
    args = parser.parse_args()
    if args.check:
        bad = check(args.check)
        print("differences:", bad)
        sys.exit(1 if bad else 0)
    write(args.folder)


if __name__ == "__main__":
    main()
