#!/usr/bin/env python3
"""Reference values of the financial routines, computed with Python's decimal at 40 digits
and datetime, written as a table the C++ test reads back (fixed seed, so the table is
reproducible). `--check DIR` recomputes and compares with the committed table."""
import datetime
import random
import sys
from decimal import Decimal as D, getcontext

from reference_compare import compare_file

getcontext().prec = 40
SEED = 72
ROWS_PER_KIND = 25


def pw(base, exp):
    return base ** exp


def annuity_rate(rate, py, cy):
    """Rate per payment period from the nominal annual rate in percent."""
    if py == cy:
        return rate / 100 / cy
    return pw(1 + rate / 100 / cy, D(cy) / D(py)) - 1


def tvm_pmt(n, i, pv, fv, begin):
    v = pw(1 + i, -n)
    a = (1 - v) / i * (1 + i if begin else 1)
    return -(pv + fv * v) / a


def rows(rng):
    def num(lo, hi, places=2):
        return D(rng.randint(int(lo * 10**places), int(hi * 10**places))) / D(10**places)

    for _ in range(ROWS_PER_KIND):
        days, rate, pv, basis = D(rng.randint(1, 2000)), num(0.01, 30), num(1, 100000), rng.randint(0, 1)
        y = D(360 if basis else 365)
        si = -(days / y) * (rate / 100) * pv
        yield "si", [days, rate, pv, basis], si
        yield "sfv", [days, rate, pv, basis], si - pv
    for _ in range(ROWS_PER_KIND):
        n, r = D(rng.choice([1, 2, 4, 12, 52, 365])), num(0.01, 40)
        yield "eff", [n, r], (pw(1 + r / n / 100, n) - 1) * 100
        yield "apr", [n, r], (pw(1 + r / 100, 1 / n) - 1) * 100 * n
    for _ in range(ROWS_PER_KIND):
        cost, sell, margin = num(1, 10000), num(1, 10000), num(-90, 90)
        yield "cost", [margin, sell], (1 - margin / 100) * sell
        yield "sell", [cost, margin], cost / (1 - margin / 100)
        yield "margin", [cost, sell], (1 - cost / sell) * 100
    for _ in range(ROWS_PER_KIND):
        sal, sbe, mos = num(1000, 9000), num(1, 900), num(0.01, 0.9)
        yield "mossal", [mos, sbe], sbe / (1 - mos)
        yield "mossbe", [sal, mos], sal * (1 - mos)
        yield "mos", [sal, sbe], (sal - sbe) / sal
        vc, fc, interest = num(1, 300), num(1, 300), num(1, 200)
        dol = (sal - vc) / (sal - vc - fc)
        yield "doldeg", [fc, vc, sal], dol
        yield "dolsal", [dol, fc, vc], fc / (1 - 1 / dol) + vc
        yield "dfldeg", [interest, sal], sal / (sal - interest)
        yield "dcldeg", [sal, fc, interest, vc], (sal - vc) / (sal - vc - fc - interest)
        dcl = num(1.1, 9)
        yield "dclsal", [dcl, fc, interest, vc], (dcl * (interest + vc + fc) - vc) / (dcl - 1)
    for _ in range(ROWS_PER_KIND):
        fc, prc, vcu, prf, r = num(100, 9000), num(20, 90), num(1, 19), num(0, 500), num(0, 30)
        qbe = (fc + prf) / (prc - vcu)
        yield "bevqty", [fc, prc, prf, r, vcu, 0], qbe
        yield "bevqtyr", [fc, prc, prf, r, vcu, 1], fc / (prc * (1 - r / 100) - vcu)
        yield "bevsales", [fc, prc, prf, r, vcu, 0], (fc + prf) / (1 - vcu / prc)
        yield "bevprofit", [fc, prc, qbe.quantize(D("0.01")), D(0), vcu, 0], (prc - vcu) * qbe.quantize(D("0.01")) - fc
    for _ in range(ROWS_PER_KIND):
        py = rng.choice([1, 4, 12])
        cy = rng.choice([py, 1, 12])
        n = D(rng.randint(1, 40) * py)
        rate, pv, fv, begin = num(0.5, 25), num(1000, 300000), -num(0, 5000), rng.randint(0, 1)
        i = annuity_rate(rate, D(py), D(cy))
        pmt = tvm_pmt(n, i, pv, fv, begin).quantize(D("0.01"))
        yield "tvmpmt", [n, rate, pv, D(0), fv, D(py), D(cy), begin], tvm_pmt(n, i, pv, fv, begin)
        v = pw(1 + i, -n)
        a = (1 - v) / i * (1 + i if begin else 1)
        yield "tvmpv", [n, rate, D(0), pmt, fv, D(py), D(cy), begin], -(pmt * a + fv * v)
        # FV is a difference of amounts grown by (1 + i)^N: judged against their size.
        yield "tvmfv", [n, rate, pv, pmt, D(0), D(py), D(cy), begin], -(pv + pmt * a) / v, pv / v
    for _ in range(ROWS_PER_KIND):
        flows = [-num(100, 10000)] + [num(-500, 5000) for _ in range(rng.randint(1, 20))]
        rate = num(0, 25)
        npv = sum(cf * pw(1 + rate / 100, -t) for t, cf in enumerate(flows))
        yield "npv", [rate] + flows, npv
        yield "nfv", [rate] + flows, npv * pw(1 + rate / 100, len(flows) - 1)
    for _ in range(ROWS_PER_KIND):
        py = rng.choice([1, 12])
        rate, pv, begin = num(0.5, 20), num(1000, 300000), rng.randint(0, 1)
        i = rate / 100 / py
        n = rng.randint(12, 360) if py == 12 else rng.randint(2, 40)
        pmt = tvm_pmt(D(n), i, pv, D(0), begin).quantize(D("0.01"))
        pm1 = rng.randint(1, n - 1)
        pm2 = rng.randint(pm1 + 1, n)
        bal, sum_int, sum_prn, int1, prn1 = pv, D(0), D(0), None, None
        for k in range(1, pm2 + 1):
            first_begin = k == 1 and begin
            ik = D(0) if first_begin else -abs(bal * i) if pmt < 0 else abs(bal * i)
            pk = pmt if first_begin else bal * i + pmt
            if k == pm1:
                int1, prn1 = ik, pk
            if k >= pm1:
                sum_int += ik
                sum_prn += pk
            bal += pk
        args = [D(pm1), D(pm2), D(py), D(py), begin, rate, pv, pmt]
        # The balance runs down from PV: the values are judged against it.
        yield "bal", args, bal, pv
        yield "int", args, int1, pv
        yield "prn", args, prn1, pv
        yield "sumint", args, sum_int, pv
        yield "sumprn", args, sum_prn, pv
    start = datetime.date(1901, 1, 1)
    for _ in range(ROWS_PER_KIND * 2):
        d1 = start + datetime.timedelta(days=rng.randint(0, 72683))
        d2 = start + datetime.timedelta(days=rng.randint(0, 72683))
        yield "days", [d1.year, d1.month, d1.day, d2.year, d2.month, d2.day, 0], D((d2 - d1).days)


def fmt(x):
    if isinstance(x, int):
        return str(x)
    return format(x, "f")


def table():
    out = ["# name\targuments\texpected\tscale of the tolerance (the expected value when absent)"]
    for name, args, want, *scale in rows(random.Random(SEED)):
        expected = format(D(want).normalize(), "E") if want != 0 else "0"
        row = f"{name}\t{' '.join(fmt(a) for a in args)}\t{expected}"
        if scale:
            row += "\t" + format(abs(scale[0]).normalize(), "E")
        out.append(row)
    return "\n".join(out) + "\n"


def main():
    getcontext().prec = 40
    text = table()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        return 1 if compare_file(f"{sys.argv[2]}/fin_golden.tsv", text.splitlines()) else 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
