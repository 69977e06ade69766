#!/usr/bin/env python3
"""Randomized comparison of finCalc with the same formulas in Python's decimal (40 digits)
and datetime, in the casdiff family: random values from a fixed seed, run through the test
driver cas_eval, each result within 1e-9 relative (the driver prints ten significant
digits, so the tolerance follows the larger of the result and the case's scale; amounts
that are differences of grown values are judged against their size).
Exit status 1 when any case failed."""
import argparse
import datetime
import os
import random
import sys
from decimal import Decimal as D, getcontext

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casdiff import Driver  # noqa: E402

getcontext().prec = 40


def num(rng, lo, hi, places=2):
    return D(rng.randint(int(lo * 10**places), int(hi * 10**places))) / D(10**places)


def text(x):
    return format(x, "f")


def cases(rng):
    """Yields (command text, expected, scale of the tolerance)."""
    days, rate, pv = D(rng.randint(1, 2000)), num(rng, 0.01, 30), num(rng, 1, 100000)
    for basis, year in ((0, D(365)), (1, D(360))):
        si = -(days / year) * (rate / 100) * pv
        yield 'finCalc("si","si",{%s,%s,%s},{%d})' % (text(days), text(rate), text(pv), basis), si, abs(si)
        yield 'finCalc("si","sfv",{%s,%s,%s},{%d})' % (text(days), text(rate), text(pv), basis), si - pv, abs(pv)
    n, r = D(rng.choice([1, 2, 4, 12, 52])), num(rng, 0.01, 40)
    eff = ((1 + r / n / 100) ** n - 1) * 100
    yield 'finCalc("ic","eff",{%s,%s})' % (text(n), text(r)), eff, eff
    apr = ((1 + r / 100) ** (1 / n) - 1) * 100 * n
    yield 'finCalc("ic","apr",{%s,%s})' % (text(n), text(r)), apr, apr
    cost, sell, margin = num(rng, 1, 10000), num(rng, 1, 10000), num(rng, -90, 90)
    yield 'finCalc("cs","cst",{0,%s,%s})' % (text(sell), text(margin)), (1 - margin / 100) * sell, sell
    yield 'finCalc("cs","sl",{%s,0,%s})' % (text(cost), text(margin)), cost / (1 - margin / 100), cost
    yield 'finCalc("cs","mgn",{%s,%s,0})' % (text(cost), text(sell)), (1 - cost / sell) * 100, 100 + abs(cost / sell) * 100
    sal, sbe, mos = num(rng, 1000, 9000), num(rng, 1, 900), num(rng, 0.01, 0.9)
    yield 'finCalc("mos","sal",{0,%s,%s})' % (text(sbe), text(mos)), sbe / (1 - mos), sbe / (1 - mos)
    yield 'finCalc("mos","mos",{%s,%s,0})' % (text(sal), text(sbe)), (sal - sbe) / sal, 1
    vc, fc, interest = num(rng, 1, 300), num(rng, 1, 300), num(rng, 1, 200)
    yield 'finCalc("dol","dol",{%s,%s,%s,0})' % (text(sal), text(vc), text(fc)), (sal - vc) / (sal - vc - fc), 1
    yield 'finCalc("dfl","dfl",{%s,%s,0})' % (text(sal), text(interest)), sal / (sal - interest), 1
    dcl = (sal - vc) / (sal - vc - fc - interest)
    yield 'finCalc("dcl","dcl",{%s,%s,%s,%s,0})' % (text(sal), text(vc), text(fc), text(interest)), dcl, 1
    prc, vcu, prf = num(rng, 20, 90), num(rng, 1, 19), num(rng, 0, 500)
    qbe = (fc * 10 + prf) / (prc - vcu)
    yield 'finCalc("bev","qbe",{%s,%s,%s,%s,0,0,0},{"profit"})' % (text(prc), text(vcu), text(fc * 10), text(prf)), qbe, qbe
    # Loans: P/Y = C/Y = 12 or 1, payments at the end or the beginning, odd period off.
    py = rng.choice([1, 12])
    nper = D(rng.randint(12, 360) if py == 12 else rng.randint(2, 40))
    rate, pv, begin = num(rng, 0.5, 20), num(rng, 1000, 300000), rng.randint(0, 1)
    i = rate / 100 / py
    v = (1 + i) ** -nper
    a = (1 - v) / i * (1 + i if begin else 1)
    pmt = -pv / a
    timing = '"begin"' if begin else '"end"'
    yield ('finCalc("ci","pmt",{%s,%s,%s,0,0,%d,%d},{%s,"off"})' % (text(nper), text(rate), text(pv), py, py, timing),
           pmt, abs(pmt))
    pmt2 = pmt.quantize(D("0.01"))
    yield ('finCalc("ci","pv",{%s,%s,0,%s,0,%d,%d},{%s,"off"})' % (text(nper), text(rate), text(pmt2), py, py, timing),
           -pmt2 * a, pv)
    # The rate by Newton's method, judged by the residual of the equation at the answer.
    def loan_residual(rate_text):
        j = D(rate_text) / 100 / py
        annuity = (1 - (1 + j) ** -nper) / j * (1 + j if begin else 1)
        return pv + pmt2 * annuity
    yield ('finCalc("ci","i%%",{%s,0,%s,%s,0,%d,%d},{%s,"off"})' % (text(nper), text(pv), text(pmt2), py, py, timing),
           ("residual", loan_residual), pv * D("1e-7"))
    flows = [-num(rng, 100, 10000)] + [num(rng, -500, 5000) for _ in range(rng.randint(1, 20))]
    r = num(rng, 0, 25)
    npv = sum(cf * (1 + r / 100) ** -t for t, cf in enumerate(flows))
    cash = ",".join(text(f) for f in flows)
    scale = sum(abs(f) for f in flows)
    yield 'finCalc("cf","npv",{%s},{%s})' % (text(r), cash), npv, scale
    yield 'finCalc("cf","nfv",{%s},{%s})' % (text(r), cash), npv * (1 + r / 100) ** (len(flows) - 1), \
        scale * (1 + r / 100) ** (len(flows) - 1)
    # Amortization at the end of periods: the balance after a random payment.
    k = rng.randint(1, int(nper))
    bal = pv
    for _ in range(k):
        bal += bal * i + pmt2
    yield ('finCalc("am","bal",{1,%d,%s,%s,%s,%d,%d},{"end"})' % (k, text(rate), text(pv), text(pmt2), py, py),
           bal, max(pv, abs(bal)))  # the balance may grow past the loan; results show 10 digits
    start = datetime.date(1901, 1, 1)
    d1 = start + datetime.timedelta(days=rng.randint(0, 72683))
    d2 = start + datetime.timedelta(days=rng.randint(0, 72683))
    yield ('finCalc("dc","d",{%s,%s,0},{"365"})' % (d1.strftime("%Y%m%d"), d2.strftime("%Y%m%d")),
           D((d2 - d1).days), 1)
    life, cost2, salvage = rng.randint(2, 30), num(rng, 1000, 90000), num(rng, 0, 900)
    j = rng.randint(1, life)
    each = (cost2 - salvage) / life
    yield ('finCalc("dp","sl",{%d,0,%s,%s,%d,12})' % (life, text(cost2), text(salvage), j),
           [each, each * (life - j), D(j)], cost2)
    # A bond by term on a coupon date: the textbook price.
    nc, cpn, yld, interval = rng.randint(1, 60), num(rng, 0, 12), num(rng, 0.5, 15), rng.randint(0, 1)
    m = 2 if interval else 1
    y = yld / 100 / m
    price = 100 * (1 + y) ** -nc + sum(cpn / m * (1 + y) ** -t for t in range(1, nc + 1))
    yield ('finCalc("bc","prc",{0,0,%d,100,%s,0,%s},{"365",%d,"term"})' % (nc, text(cpn), text(yld), interval),
           -price, price)


def solved_cases(rng):
    """Yields the break-even variables, internal rates and bond yields; the rates
    and yields judged by the residual of their equation at the answer."""
    fc, prc, vcu, prf = num(rng, 10, 3000), num(rng, 20, 90), num(rng, 1, 19), num(rng, 0, 500)
    qbe = (fc + prf) / (prc - vcu)
    yield 'finCalc("bev","sbe",{%s,%s,%s,%s,0,0,0},{"profit"})' % (text(prc), text(vcu), text(fc), text(prf)), \
        qbe * prc, qbe * prc
    quantity = D(rng.randint(1, 500))
    profit = quantity * (prc - vcu) - fc
    yield 'finCalc("bev","prf",{%s,%s,%s,0,%s,0,0},{"profit"})' % (text(prc), text(vcu), text(fc), text(quantity)), \
        profit, abs(profit) + fc
    # Price, unit cost and fixed cost from the break-even quantity.
    made = (fc + prf) / quantity
    yield ('finCalc("bev","prc",{0,%s,%s,%s,%s,0,0},{"profit","quantity"})' % (text(vcu), text(fc), text(prf),
                                                                              text(quantity)), made + vcu, made + vcu)
    yield ('finCalc("bev","vcu",{%s,0,%s,%s,%s,0,0},{"profit","quantity"})' % (text(prc), text(fc), text(prf),
                                                                              text(quantity)), prc - made, prc + made)
    yield ('finCalc("bev","fc",{%s,%s,0,%s,%s,0,0},{"profit","quantity"})' % (text(prc), text(vcu), text(prf),
                                                                             text(quantity)),
           quantity * (prc - vcu) - prf, quantity * (prc + vcu) + prf)
    # One outlay, then steady returns that repay it: a unique internal rate.
    outlay, back, periods = num(rng, 1000, 90000), num(rng, 100, 20000), rng.randint(2, 30)
    flows = [-outlay] + [back] * periods
    if back * periods > outlay:
        def npv_at(rate_text):
            q = 1 + D(rate_text) / 100
            return sum(cf * q ** -t for t, cf in enumerate(flows))
        yield ('finCalc("cf","irr",{0},{%s})' % ",".join(text(f) for f in flows),
               ("residual", npv_at), (outlay + back * periods) * D("1e-7"))
    # A bond by term on a coupon date: the yield back from a rounded textbook price.
    nc, cpn, yld, interval = rng.randint(1, 60), num(rng, 0, 12), num(rng, 0.5, 15), rng.randint(0, 1)
    m = 2 if interval else 1
    y = yld / 100 / m
    quoted = (100 * (1 + y) ** -nc + sum(cpn / m * (1 + y) ** -t for t in range(1, nc + 1))).quantize(D("0.0001"))

    def price_gap(yield_text):
        z = D(yield_text) / 100 / m
        return 100 * (1 + z) ** -nc + sum(cpn / m * (1 + z) ** -t for t in range(1, nc + 1)) - quoted
    yield ('finCalc("bc","yld",{0,0,%d,100,%s,%s,0},{"365",%d,"term"})' % (nc, text(cpn), text(-quoted), interval),
           ("residual", price_gap), quoted * D("1e-7"))


def distribution_cases(rng):
    """finCalc kinds 98 and 99 against mpmath at 40 digits (tools/fin_distribution_reference.py)."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import fin_distribution_reference as ref
    F = ref.F
    n, p = rng.randint(1, 60), num(rng, 0.05, 0.95)
    x = rng.randint(0, n)
    yield "finCalc(98,3,{%d,%d,%s})" % (x, n, text(p)), D(str(ref.binom_cdf(x, n, F(str(p))))), 1
    yield "finCalc(98,7,{%d,%d,%s})" % (x, n, text(p)), D(str(ref.binom_pmf(x, n, F(str(p))))), 1
    lam = num(rng, 0.1, 30)
    k = rng.randint(0, 40)
    yield "finCalc(98,4,{%d,%s})" % (k, text(lam)), D(str(ref.pois_cdf(k, F(str(lam))))), 1
    yield "finCalc(98,12,{%d,%s})" % (k, text(lam)), D(str(ref.pois_pmf(k, F(str(lam))))), 1
    g = num(rng, 0.05, 0.95)
    yield "finCalc(98,5,{%d,%s})" % (k + 1, text(g)), D(str(ref.geo_cdf(k + 1, F(str(g))))), 1
    pop = rng.randint(2, 60)
    succ, draws = rng.randint(0, pop), rng.randint(1, pop)
    lo, hi = max(0, draws + succ - pop), min(draws, succ)
    h = rng.randint(lo, hi)
    yield "finCalc(98,14,{%d,%d,%d,%d})" % (h, draws, succ, pop), D(str(ref.hyp_pmf(h, draws, succ, pop))), 1
    a, b = sorted([num(rng, -5, 5), num(rng, -5, 5)])
    sigma, mu = num(rng, 0.5, 4), num(rng, -2, 2)
    expected = ref.norm_cdf(F(str(b)), F(str(sigma)), F(str(mu))) - ref.norm_cdf(F(str(a)), F(str(sigma)), F(str(mu)))
    yield "finCalc(98,6,{%s,%s,%s,%s})" % (text(a), text(b), text(sigma), text(mu)), D(str(expected)), 1
    df, c = rng.randint(1, 30), num(rng, 0.1, 40)
    yield "finCalc(98,0,{0,%s,%d})" % (text(c), df), D(str(ref.chi_cdf(F(str(c)), df))), 1
    q = num(rng, 0.01, 0.99)
    expected = ref.inv_cont(ref.norm_cdf, F(str(q)), 0)
    yield "finCalc(99,6,{%s,1,0})" % text(q), D(str(expected)), 1


def parse(result):
    # The driver writes the handheld's exponent sign (0xEE 0x03) and its minus (0xEC 0xEB) escaped.
    s = result.strip().replace("\\xEE\x03", "e").replace("\\xEC\\xEB", "-").replace("\u2212", "-").replace("\u1d07", "e").replace("\u23e8", "e")
    try:
        return D(s)
    except Exception:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--seed", type=int, default=72)
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    all_cases = [c for _ in range(args.rounds) for c in cases(rng)]
    all_cases += [c for _ in range(args.rounds) for c in distribution_cases(rng)]
    # A generator of its own, so that the cases above keep their values.
    solved = random.Random(args.seed + 1)
    all_cases += [c for _ in range(args.rounds) for c in solved_cases(solved)]
    results = Driver(args.driver).run([c[0] for c in all_cases])
    failed = 0
    for (command, expected, scale), result in zip(all_cases, results):
        if isinstance(expected, tuple):
            got = parse(result)
            bad = got is None
            if not bad:
                try:
                    bad = abs(expected[1](result.strip().replace("\u2212", "-"))) > scale
                except Exception:
                    bad = True
        elif isinstance(expected, list):
            parts = result.strip().strip("{}").split(",")
            values = [parse(p) for p in parts]
            bad = len(values) != len(expected) or any(
                v is None or abs(v - e) > D("1e-9") * abs(scale) + D("1e-9") for v, e in zip(values, expected))
        else:
            got = parse(result)
            # Ten digits printed: the result's own size bounds the rounding too.
            bad = got is None or abs(got - expected) > D("1e-9") * max(abs(scale), abs(expected)) + D("1e-9")
        if bad:
            failed += 1
            print("FAIL %s\n  -> %s, expected %s" % (command, result, expected))
    print("finance: %d cases, seed %d, %d failed" % (len(all_cases), args.seed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
