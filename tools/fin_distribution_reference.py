#!/usr/bin/env python3
"""Expected results of the finCalc distribution rows (kinds 98 and 99) in
tests/cas/finance_examples.tsv, computed independently with mpmath at 40 digits.
The central tail of the inverse normal answers the lower bound. Prints one `input<TAB>expected` line per row."""
import mpmath as m

m.mp.dps = 40
F = m.mpf


def chi_cdf(x, k): return m.gammainc(F(k) / 2, 0, F(x) / 2, regularized=True)
def chi_pdf(x, k): k = F(k); x = F(x); return x ** (k / 2 - 1) * m.exp(-x / 2) / (2 ** (k / 2) * m.gamma(k / 2))
def t_pdf(x, v): v = F(v); return m.gamma((v + 1) / 2) / (m.sqrt(v * m.pi) * m.gamma(v / 2)) * (1 + F(x) ** 2 / v) ** (-(v + 1) / 2)
def t_cdf(x, v): return m.quad(lambda u: t_pdf(u, v), [-m.inf, 0, F(x)])
def f_pdf(x, a, b):
    a, b, x = F(a), F(b), F(x)
    return m.sqrt((a * x) ** a * b ** b / (a * x + b) ** (a + b)) / (x * m.beta(a / 2, b / 2))
def f_cdf(x, a, b): a, b, x = F(a), F(b), F(x); return m.betainc(a / 2, b / 2, 0, a * x / (a * x + b), regularized=True)
def norm_cdf(x, s=1, mu=0): return m.ncdf(F(x), mu=F(mu), sigma=F(s))
def norm_pdf(x, s=1, mu=0): return m.npdf(F(x), mu=F(mu), sigma=F(s))
def binom_pmf(x, n, p): return m.binomial(n, x) * F(p) ** x * (1 - F(p)) ** (n - x)
def binom_cdf(x, n, p): return sum(binom_pmf(k, n, p) for k in range(0, x + 1))
def pois_pmf(x, lam): return m.exp(-F(lam)) * F(lam) ** x / m.factorial(x)
def pois_cdf(x, lam): return sum(pois_pmf(k, lam) for k in range(0, x + 1))
def geo_pmf(x, p): return F(p) * (1 - F(p)) ** (x - 1)
def geo_cdf(x, p): return 1 - (1 - F(p)) ** x
def hyp_pmf(x, n, M, N): return m.binomial(M, x) * m.binomial(N - M, n - x) / m.binomial(N, n)
def hyp_cdf(x, n, M, N): return sum(hyp_pmf(k, n, M, N) for k in range(0, x + 1))
def inv_discrete(cdf, p, start=0):
    k = start
    while cdf(k) < F(p): k += 1
    return k
def inv_cont(cdf, p, guess): return m.findroot(lambda x: cdf(x) - F(p), guess)


ROWS = [
    ("finCalc(98,0,{0,3.84,1})", chi_cdf(3.84, 1)),
    ("finCalc(98,1,{-1,1,5})", t_cdf(1, 5) - t_cdf(-1, 5)),
    ("finCalc(98,2,{0,2,3,10})", f_cdf(2, 3, 10)),
    ("finCalc(98,3,{2,10,0.3})", binom_cdf(2, 10, F("0.3"))),
    ("finCalc(98,3,{1,4,10,0.3})", binom_cdf(4, 10, F("0.3")) - binom_cdf(0, 10, F("0.3"))),
    ("finCalc(98,4,{3,2.5})", pois_cdf(3, F("2.5"))),
    ("finCalc(98,4,{1,3,2.5})", pois_cdf(3, F("2.5")) - pois_cdf(0, F("2.5"))),
    ("finCalc(98,5,{3,0.2})", geo_cdf(3, F("0.2"))),
    ("finCalc(98,5,{2,3,0.2})", geo_cdf(3, F("0.2")) - geo_cdf(1, F("0.2"))),
    ("finCalc(98,6,{-1,1,1,0})", norm_cdf(1) - norm_cdf(-1)),
    ("finCalc(98,6,{0,12,2,10})", norm_cdf(12, 2, 10) - norm_cdf(0, 2, 10)),
    ("finCalc(98,7,{2,10,0.3})", binom_pmf(2, 10, F("0.3"))),
    ("finCalc(98,8,{1,2,0.5})", norm_pdf(1, 2, F("0.5"))),
    ("finCalc(98,9,{2,3})", chi_pdf(2, 3)),
    ("finCalc(98,10,{0.5,4})", t_pdf(F("0.5"), 4)),
    ("finCalc(98,11,{1,3,10})", f_pdf(1, 3, 10)),
    ("finCalc(98,12,{2,3})", pois_pmf(2, 3)),
    ("finCalc(98,13,{3,0.2})", geo_pmf(3, F("0.2"))),
    ("finCalc(98,14,{1,5,4,20})", hyp_pmf(1, 5, 4, 20)),
    ("finCalc(98,15,{2,5,4,20})", hyp_cdf(2, 5, 4, 20)),
    ("finCalc(98,15,{1,2,5,4,20})", hyp_cdf(2, 5, 4, 20) - hyp_cdf(0, 5, 4, 20)),
    # The statistics engine's continuous inverses take the area to the right of the result.
    ("finCalc(99,0,{0.05,1})", inv_cont(lambda x: chi_cdf(x, 1), F("0.95"), 3.8)),
    ("finCalc(99,0,{0.95,4})", inv_cont(lambda x: chi_cdf(x, 4), F("0.05"), 0.7)),
    ("finCalc(99,1,{0.025,10})", inv_cont(lambda x: t_cdf(x, 10), F("0.975"), 2.2)),
    ("finCalc(99,1,{0.975,10})", inv_cont(lambda x: t_cdf(x, 10), F("0.025"), -2.2)),
    ("finCalc(99,2,{0.05,3,10})", inv_cont(lambda x: f_cdf(x, 3, 10), F("0.95"), 3.7)),
    ("finCalc(99,3,{0.5,10,0.3})", inv_discrete(lambda k: binom_cdf(k, 10, F("0.3")), F("0.5"))),
    ("finCalc(99,4,{0.5,3})", inv_discrete(lambda k: pois_cdf(k, 3), F("0.5"))),
    ("finCalc(99,5,{0.5,0.2})", inv_discrete(lambda k: geo_cdf(k, F("0.2")), F("0.5"), 1)),
    ("finCalc(99,7,{0.5,5,4,20})", inv_discrete(lambda k: hyp_cdf(k, 5, 4, 20), F("0.5"))),
    ("finCalc(99,6,{0.95,1,0})", inv_cont(norm_cdf, F("0.95"), 1.6)),
    ("finCalc(99,6,{0.95,2,10})", inv_cont(lambda x: norm_cdf(x, 2, 10), F("0.95"), 13)),
    ("finCalc(99,6,{-1,0.95,1,0})", inv_cont(norm_cdf, F("0.95"), 1.6)),
    ('finCalc(99,6,{"c",0.95,1,0})', inv_cont(norm_cdf, F("0.025"), -2)),
    ('finCalc(99,6,{"C",0.95,1,0})', inv_cont(norm_cdf, F("0.025"), -2)),
    ("finCalc(99,6,{0,0.95,1,0})", inv_cont(norm_cdf, F("0.025"), -2)),
    ('finCalc(99,6,{"r",0.95,1,0})', inv_cont(norm_cdf, F("0.05"), -1.6)),
    ("finCalc(99,6,{1,0.95,1,0})", inv_cont(norm_cdf, F("0.05"), -1.6)),
]

if __name__ == "__main__":
    for text, value in ROWS:
        print(f"{text}\t{m.nstr(F(value), 15)}")
