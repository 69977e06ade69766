#!/usr/bin/python3
"""How often the statistics engine's distributions show a wrong ten-digit display.

Runs, with a fixed seed, N random parameter sets per distribution function (finCalc kinds 98
and 99, the engine's kernels on the default decimal backend) through the test driver cas_eval
and counts, per function, the results whose ten significant digits differ from the reference
value correctly rounded to ten digits (SciPy, or mpmath at 40 digits for the discrete
distributions and the inverses), and the worst relative error of the ten digits shown (at
least the display's own rounding, 5E-10 at worst). A measurement, not a test:
it prints a table and always exits 0 unless the driver fails.

    tools/stat_display_digits.py --driver build/test/tests/cas_eval/cas_eval [--count 200]
"""
import argparse
import os
import random
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_EVEN, localcontext

import mpmath
from scipy import stats

mpmath.mp.dps = 40


def t(x, digits=8):
    return format(float(x), '.%dg' % digits).replace('e', 'E')


def t_quantile(area, df):
    """The t with P(T > t) = area at 40 digits: SciPy's own inverse keeps about nine digits."""
    a = mpmath.mpf(area)
    sign = 1
    if a > 0.5:
        a, sign = 1 - a, -1
    n = mpmath.mpf(df)

    def tail(x):
        return mpmath.betainc(n / 2, mpmath.mpf(1) / 2, 0, n / (n + x * x), regularized=True) / 2 - a

    return sign * mpmath.findroot(tail, mpmath.mpf(stats.t(df).isf(float(a))))


def cases(rng, count):
    """Yields (function, command text, reference value as an mpf or float)."""
    for _ in range(count):
        n = rng.randint(1, 1000) if rng.random() < 0.7 else rng.randint(1, 60)
        p = t(rng.uniform(0.01, 0.99), 4)
        x = rng.randint(0, n)
        pmf = lambda k, n=n, p=p: mpmath.binomial(n, k) * mpmath.mpf(p) ** k * (1 - mpmath.mpf(p)) ** (n - k)
        yield 'binompdf', 'finCalc(98,7,{%d,%d,%s})' % (x, n, p), pmf(x)
        mode = int(n * float(p))
        x = max(0, min(n, mode + rng.randint(-3, 3) * max(1, int((n * float(p) * (1 - float(p))) ** 0.5))))
        cdf = mpmath.fsum(pmf(k) for k in range(0, x + 1)) if x <= n / 2 else 1 - mpmath.fsum(
            pmf(k) for k in range(x + 1, n + 1))
        yield 'binomcdf', 'finCalc(98,3,{%d,%d,%s})' % (x, n, p), cdf
    for _ in range(count):
        df = rng.randint(1, 300)
        x = t(stats.chi2(df).ppf(rng.uniform(0.01, 0.99)))
        yield 'chicdf', 'finCalc(98,0,{0,%s,%d})' % (x, df), mpmath.gammainc(mpmath.mpf(df) / 2, 0,
                                                                                mpmath.mpf(x) / 2, regularized=True)
        yield 'chipdf', 'finCalc(98,9,{%s,%d})' % (x, df), stats.chi2(df).pdf(float(x))
    for _ in range(count):
        df = rng.randint(1, 400)
        x = t(rng.uniform(-5, 5))
        d = stats.t(df)
        yield 'tcdf', 'finCalc(98,1,{%s,10^99,%d})' % (x, df), d.sf(float(x))
        yield 'tpdf', 'finCalc(98,10,{%s,%d})' % (x, df), d.pdf(float(x))
        area = t(rng.uniform(0.001, 0.999), 6)
        yield 'invt', 'finCalc(99,1,{%s,%d})' % (area, df), t_quantile(area, df)
    for _ in range(count):
        n, m = rng.randint(1, 200), rng.randint(1, 200)
        d = stats.f(n, m)
        x = t(d.ppf(rng.uniform(0.01, 0.99)))
        yield 'fcdf', 'finCalc(98,2,{%s,10^99,%d,%d})' % (x, n, m), d.sf(float(x))
        yield 'fpdf', 'finCalc(98,11,{%s,%d,%d})' % (x, n, m), d.pdf(float(x))
    for _ in range(count):
        area = t(rng.uniform(1E-6, 1 - 1E-6), 8)
        yield 'invnorm', 'finCalc(99,6,{%s,1,0})' % area, stats.norm.ppf(float(area))
        lo, hi = sorted([t(rng.uniform(-6, 6), 6), t(rng.uniform(-6, 6), 6)])
        lo, hi = min(float(lo), float(hi)), max(float(lo), float(hi))
        ref = stats.norm.cdf(hi) - stats.norm.cdf(lo) if lo < 0 else stats.norm.sf(lo) - stats.norm.sf(hi)
        yield 'normcd', 'finCalc(98,6,{%s,%s,1,0})' % (t(lo), t(hi)), ref


def parse(text):
    s = text.strip().replace('\\xEE\x03', 'E').replace('\\xEC\\xEB', '-').replace('\u2212', '-')
    s = s.replace('\u1d07', 'E').replace('\u23e8', 'E')
    try:
        return Decimal(s)
    except Exception:
        return None


def ten_digits(value):
    v = Decimal(str(value)) if not isinstance(value, Decimal) else value
    if v == 0:
        return v
    with localcontext() as c:
        c.prec = 10
        c.rounding = ROUND_HALF_EVEN
        return +v


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--driver', required=True)
    parser.add_argument('--count', type=int, default=200)
    parser.add_argument('--seed', type=int, default=157)
    parser.add_argument('--show', default='', help='print the differing cases of this function')
    args = parser.parse_args()
    rng = random.Random(args.seed)
    rows = list(cases(rng, args.count))
    out = subprocess.run([args.driver], input='\n'.join(r[1] for r in rows) + '\n', capture_output=True,
                         text=True, timeout=3600)
    lines = out.stdout.split('\n')
    if out.returncode != 0 or len(lines) < len(rows):
        print('driver failed: %s' % out.stderr[-2000:])
        return 1
    table = {}
    for (name, command, ref), line in zip(rows, lines):
        entry = table.setdefault(name, [0, 0, 0.0, 0])
        entry[0] += 1
        got = parse(line)
        if got is None:
            entry[3] += 1
            continue
        reference = Decimal(mpmath.nstr(mpmath.mpf(ref), 20, min_fixed=-400, max_fixed=400))
        if abs(reference) < Decimal('1E-99'):  # the kernels give 0 below, by their rule
            entry[0] -= 1
            continue
        if ten_digits(got) != ten_digits(reference):
            entry[1] += 1
            if name == args.show:
                print('%s -> %s, reference %s' % (command, line.strip(), ten_digits(reference)))
        if reference != 0:
            entry[2] = max(entry[2], float(abs(got - reference) / abs(reference)))
    print('%-10s %6s %18s %12s %8s' % ('function', 'cases', '10-digit differs', 'worst rel', 'no value'))
    for name, (n, differs, worst, bad) in table.items():
        print('%-10s %6d %18d %12.2e %8d' % (name, n, differs, worst, bad))
    return 0


if __name__ == '__main__':
    sys.exit(main())
