#!/usr/bin/env python3
"""Randomized comparison of the list commands with NumPy and Python's fractions,
in the casdiff family: random lists of integers, fractions and decimals of
lengths 1 to 40 from a fixed seed, with and without frequency lists, run
through the test driver cas_eval and judged:

  mean, median, percentile   numpy mean, median and percentile (linear
                             interpolation), frequencies expanded;
  Q1, Q3                     with the quartiles-on-data switch off: the
                             medians of the lower and upper halves; on:
                             numpy's inverted-CDF quantile;
  sortA, sortD               numpy's stable argsort of the approximations;
  cuml, delta list           numpy cumsum and diff;
  sum, prod                  Python's fractions (exact lists only).

Lists of exact numbers must give exact results equal to the reference;
lists holding decimals are compared to 1e-9 relative (the default set-up
prints decimal results as fractions of 15 digits).
Exit status 1 when any case failed."""
import argparse
import os
import random
import sys
from fractions import Fraction

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402

DELTA_LIST = "\\xEE\\x78list"
Q1 = "Q\\xEC\\xF1"
Q3 = "Q\\xEC\\xF3"
ON_DATA = "flag 34 = 1"


def random_value(rng, decimals):
    """(text, exact value) of one element."""
    kind = rng.random()
    if decimals and kind < 0.4:
        places = rng.randint(1, 3)
        n = rng.randint(-5000, 5000)
        value = Fraction(n, 10**places)
        text = format(n / 10**places, ".%df" % places)
        return text, value
    if kind < 0.7:
        n = rng.randint(-30, 30)
        return str(n), Fraction(n)
    q = rng.randint(2, 9)
    p = rng.randint(-40, 40)
    value = Fraction(p, q)
    return ("%d/%d" % (value.numerator, value.denominator) if value.denominator != 1 else str(value.numerator)), value


def random_list(rng, decimals, length=None):
    n = length or rng.randint(1, 40)
    # Draw from a small pool now and then, so that ties and repeats occur.
    if rng.random() < 0.3:
        pool = [random_value(rng, decimals) for _ in range(rng.randint(1, 5))]
        return [rng.choice(pool) for _ in range(n)]
    return [random_value(rng, decimals) for _ in range(n)]


def list_text(items):
    return "{" + ",".join(t for t, _ in items) + "}"


def frequencies(rng, n):
    f = [rng.randint(0, 4) for _ in range(n)]
    if sum(f) == 0:
        f[rng.randrange(n)] = 1
    return f


def expand(values, freqs):
    out = []
    for v, f in zip(values, freqs):
        out.extend([v] * f)
    return out


def median_exact(sorted_values):
    n = len(sorted_values)
    if n % 2:
        return sorted_values[n // 2]
    return (sorted_values[n // 2 - 1] + sorted_values[n // 2]) / 2


def halves(sorted_values):
    n = len(sorted_values)
    return sorted_values[:n // 2], sorted_values[(n + 1) // 2:]


# --- Reading the engine's printed results -----------------------------------


def parse_number(text):
    text = text.strip().replace("\u1d07", "e")  # the exponent sign
    if "/" in text:
        p, q = text.split("/")
        return Fraction(int(p), int(q))
    return Fraction(text)


def parse_result(text):
    text = text.strip()
    if text.startswith("{") and text.endswith("}"):
        inner = text[1:-1]
        return [parse_number(x) for x in inner.split(",")] if inner else []
    return parse_number(text)


def close(a, b):
    a, b = float(a), float(b)
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def agree(got, want, exact):
    if isinstance(want, list):
        return isinstance(got, list) and len(got) == len(want) and all(agree(g, w, exact) for g, w in zip(got, want))
    if isinstance(got, list):
        return False
    return got == want if exact else close(got, want)


# --- Cases -------------------------------------------------------------------


def cases(rng):
    """Yields (set-up, command text, expected value, exact)."""
    decimals = rng.random() < 0.5
    items = random_list(rng, decimals)
    exact = not decimals or all("." not in t for t, _ in items)
    values = [v for _, v in items]
    floats = np.array([float(v) for v in values])
    text = list_text(items)
    n = len(values)
    svalues = sorted(values)

    yield "", "mean(%s)" % text, Fraction(sum(values), n) if exact else np.mean(floats), exact
    yield "", "median(%s)" % text, median_exact(svalues) if exact else np.median(floats), exact
    p = rng.randint(0, 100)
    want = np.percentile(floats, p)
    if exact:
        pos = Fraction(p * (n - 1), 100)
        g = int(pos)
        r = pos - g
        want = svalues[g] if r == 0 else svalues[g] * (1 - r) + svalues[g + 1] * r
    yield "", "percentile(%s,%d)" % (text, p), want, exact
    low, high = halves(svalues) if n > 1 else ([svalues[0]], [svalues[0]])
    yield "", "%s(%s)" % (Q1, text), median_exact(low), exact
    yield "", "%s(%s)" % (Q3, text), median_exact(high), exact
    yield ON_DATA, "%s(%s)" % (Q1, text), Fraction(np.quantile(floats, 0.25, method="inverted_cdf")) \
        if not exact else svalues[-(-n // 4) - 1], exact
    yield ON_DATA, "%s(%s)" % (Q3, text), Fraction(np.quantile(floats, 0.75, method="inverted_cdf")) \
        if not exact else svalues[-(-3 * n // 4) - 1], exact
    up = [values[i] for i in np.argsort(floats, kind="stable")]
    down = [values[i] for i in np.argsort(-floats, kind="stable")]
    yield "", "sortA(%s)" % text, up, True
    yield "", "sortD(%s)" % text, down, True
    yield "", "cuml(%s)" % text, [Fraction(x) for x in np.cumsum([Fraction(v) for v in values])] if exact \
        else list(np.cumsum(floats)), exact
    if n >= 2:
        yield "", "%s(%s)" % (DELTA_LIST, text), [b - a for a, b in zip(values, values[1:])], True
    if exact:
        total = sum(values, Fraction(0))
        yield "", "sum(%s)" % text, total, True
        short = items[:12]
        product = Fraction(1)
        for _, v in short:
            product *= v
        yield "", "prod(%s)" % list_text(short), product, True

    # Frequency forms, frequencies expanded for the reference.
    f = frequencies(rng, n)
    ftext = "{" + ",".join(map(str, f)) + "}"
    data = sorted(expand(values, f))
    fl = np.array([float(v) for v in data])
    N = len(data)
    yield "", "mean(%s,%s)" % (text, ftext), Fraction(sum(data), N) if exact else np.mean(fl), exact
    yield "", "median(%s,%s)" % (text, ftext), median_exact(data) if exact else np.median(fl), exact
    p = rng.randint(0, 100)
    pos = Fraction(p * (N - 1), 100)
    g = int(pos)
    r = pos - g
    want = data[g] if r == 0 else data[g] * (1 - r) + data[g + 1] * r
    yield "", "percentile(%s,%s,%d)" % (text, ftext, p), want if exact else np.percentile(fl, p), exact
    low, high = halves(data) if N > 1 else ([data[0]], [data[0]])
    yield "", "%s(%s,%s)" % (Q1, text, ftext), median_exact(low), exact
    yield "", "%s(%s,%s)" % (Q3, text, ftext), median_exact(high), exact
    yield ON_DATA, "%s(%s,%s)" % (Q1, text, ftext), data[-(-N // 4) - 1], exact
    yield ON_DATA, "%s(%s,%s)" % (Q3, text, ftext), data[-(-3 * N // 4) - 1], exact
    if exact:
        yield "", "sum(%s,%s)" % (text, ftext), sum((v * w for v, w in zip(values, f)), Fraction(0)), True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--driver", required=True)
    ap.add_argument("--seed", type=int, default=66)
    ap.add_argument("--rounds", type=int, default=200)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    all_cases = []
    for _ in range(args.rounds):
        all_cases.extend(cases(rng))
    lines = [(setup + "\t" + text) if setup else text for setup, text, _, _ in all_cases]
    results = Driver(args.driver).run(lines)
    failures = 0
    for (setup, text, want, exact), got_text in zip(all_cases, results):
        try:
            got = parse_result(got_text)
            ok = agree(got, want, exact)
        except (ValueError, ZeroDivisionError):
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                shown = [str(x) for x in want] if isinstance(want, list) else str(want)
                print("FAIL %s%s\n  engine %s\n  reference %s" % (setup + " | " if setup else "", text, got_text, shown))
    print("%d cases, %d failed" % (len(all_cases), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
