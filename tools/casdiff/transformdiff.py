#!/usr/bin/env python3
"""Randomized comparison of the Laplace and Fourier transforms with SymPy.

Family "laplace": random sums of c*t^k, c*e^(a*t), c*sin(b*t), c*cos(b*t),
c*t^k*e^(a*t), c*sinh(b*t) and c*heaviside(t-d) with small integers. The
engine's laplace(f,t,s) must equal SymPy's laplace_transform at three values
of s beyond every pole.

Family "invlaplace": rational images with planted poles (real of orders 1 to
3, complex conjugate pairs of orders 1 and 2) and a numerator of lower
degree, sometimes delayed by e^(-d*s). The engine's invLaplace(F,s,t) must
equal SymPy's inverse (partial fractions, then its inverse transform) at
five times t > 0.

Family "fourier": the pairs of the engine's table (e^(-a*t^2), e^(-a*abs(t)),
e^(-a*t)*heaviside(t), 1/(t^2+a^2)) with a random a under a random one of
the five conventions, in Complex mode. SymPy's fourier_transform uses the
kernel e^(-2*pi*i*k*t); convention n with parameters (a, b) is its result at
k = -b*w/(2*pi) times sqrt(|b|/(2*pi)^(1-a)). Compared at five values of w.

An error, or a transform left unevaluated where SymPy has a closed form,
fails the case. Exit status 1 when any case failed.

SymPy's transforms depend on the case alone and take most of the time: they
are read from transform_<family>_cache.json beside this script where it holds
the case, computed otherwise; --refresh-cache computes all and rewrites the
file.
"""
import argparse
import random
import subprocess
import sys

from derivdiff import to_sympy
from refcache import RefCache

E = "\\xEE\\x02"
# Convention number: (a, b) with b as a SymPy source.
CONVENTIONS = {0: (0, "1"), 1: (1, "-1"), 2: (1, "1"), 3: (-1, "1"), 4: (0, "-2*pi")}


def laplace_case(rng):
    terms, sources = [], []
    for _ in range(rng.randint(1, 3)):
        c = rng.randint(1, 5) * rng.choice([1, -1])
        a, b, k = rng.randint(-3, 3), rng.randint(1, 4), rng.randint(0, 3)
        kind = rng.randrange(7)
        if kind == 0:
            terms.append("%d*t^%d" % (c, k))
            sources.append("(%d)*t**%d" % (c, k))
        elif kind == 1:
            terms.append("%d*%s^(%d*t)" % (c, E, a))
            sources.append("(%d)*exp((%d)*t)" % (c, a))
        elif kind == 2:
            terms.append("%d*sin(%d*t)" % (c, b))
            sources.append("(%d)*sin(%d*t)" % (c, b))
        elif kind == 3:
            terms.append("%d*cos(%d*t)" % (c, b))
            sources.append("(%d)*cos(%d*t)" % (c, b))
        elif kind == 4:
            terms.append("%d*t^%d*%s^(%d*t)" % (c, k, E, a))
            sources.append("(%d)*t**%d*exp((%d)*t)" % (c, k, a))
        elif kind == 5:
            terms.append("%d*sinh(%d*t)" % (c, b))
            sources.append("(%d)*sinh(%d*t)" % (c, b))
        else:
            d = rng.randint(1, 3)
            terms.append("%d*heaviside(t-%d)" % (c, d))
            sources.append("(%d)*Heaviside(t-%d)" % (c, d))
    text = "+".join(terms).replace("+-", "-")
    return "Real\tlaplace(%s,t,s)" % text, "+".join(sources)


def invlaplace_case(rng):
    factors, sources, degree = [], [], 0
    for _ in range(rng.randint(1, 2)):
        r = rng.randint(-3, 3)
        if rng.random() < 0.4 and degree <= 2:
            q, m = rng.randint(1, 4), rng.randint(1, 2 if degree == 0 else 1)
            factors.append("((s-%d)^2+%d)^%d" % (r, q, m))
            sources.append("((s-(%d))**2+%d)**%d" % (r, q, m))
            degree += 2 * m
        else:
            m = rng.randint(1, 3 if degree == 0 else 2)
            factors.append("(s-%d)^%d" % (r, m))
            sources.append("(s-(%d))**%d" % (r, m))
            degree += m
    coeffs = [rng.randint(-4, 4) for _ in range(degree)]
    coeffs[0] = coeffs[0] or 1
    num = "+".join("%d*s^%d" % (c, k) for k, c in enumerate(coeffs)).replace("+-", "-")
    snum = "+".join("(%d)*s**%d" % (c, k) for k, c in enumerate(coeffs))
    text, source = "(%s)/(%s)" % (num, "*".join(factors)), "(%s)/(%s)" % (snum, "*".join(sources))
    delay = rng.randint(1, 2) if rng.random() < 0.25 else 0
    if delay:
        text = "%s^(-%d*s)*%s" % (E, delay, text)
    return "Real\tinvLaplace(%s,s,t)" % text, (source, delay)


def fourier_case(rng):
    n = rng.randint(0, 4)
    a = rng.randint(1, 4)
    kind = rng.randrange(4)
    if kind == 0:
        text, source = "%s^(-%d*t^2)" % (E, a), "exp(-%d*t**2)" % a
    elif kind == 1:
        text, source = "%s^(-%d*abs(t))" % (E, a), "exp(-%d*Abs(t))" % a
    elif kind == 2:
        text, source = "%s^(-%d*t)*heaviside(t)" % (E, a), "exp(-%d*t)*Heaviside(t)" % a
    else:
        text, source = "1/(t^2+%d)" % (a * a), "1/(t**2+%d)" % (a * a)
    return "Complex\tfourier(%s,t,w,%d)" % (text, n), (source, n)


def engine_value(got, name, value):
    import sympy
    return complex(sympy.N(got.subs(sympy.Symbol(name), value), 30))


def close(x, y):
    return abs(x - y) <= 1e-8 * max(1.0, abs(y))


def read_result(result, command):
    if result.startswith("ERROR") or command + "(" in result or "\u222b" in result or "\\xEES" in result:
        return None, "engine answered %s" % result
    try:
        return to_sympy(result.replace("\u2148", "I").replace("heaviside(", "Heaviside(")), None
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return None, "unreadable result (%s)" % error


def sympy_laplace(source):
    import sympy
    t, s = sympy.symbols("t s", positive=True)
    env = {"t": t, "exp": sympy.exp, "sin": sympy.sin, "cos": sympy.cos, "sinh": sympy.sinh,
           "Heaviside": sympy.Heaviside}
    return sympy.laplace_transform(eval(source, env), t, s, noconds=True)  # noqa: S307 - generated here


def judge_laplace(source, result, rng, cache):
    import sympy
    s = sympy.Symbol("s", positive=True)
    want = cache.get(source, lambda: sympy_laplace(source))
    got, why = read_result(result, "laplace")
    if why:
        return why
    for value in (rng.uniform(6, 8), rng.uniform(9, 11), rng.uniform(12, 15)):
        w = complex(sympy.N(want.subs(s, value), 30))
        g = engine_value(got, "s", value)
        if not close(g, w):
            return "at s = %.6g: %s, SymPy %s (%s)" % (value, g, w, want)
    return None


def sympy_invlaplace(source, delay):
    import sympy
    t = sympy.Symbol("t", positive=True)
    s = sympy.Symbol("s")
    F = sympy.apart(eval(source, {"s": s}), s, full=True).doit()  # noqa: S307 - generated here
    terms = F.args if F.is_Add else (F,)
    want = sum(sympy.inverse_laplace_transform(term, s, t) for term in terms)
    if delay:
        want = want.subs(t, t - delay) * sympy.Heaviside(t - delay)
    return want


def judge_invlaplace(case, result, rng, cache):
    import sympy
    source, delay = case
    t = sympy.Symbol("t", positive=True)
    want = cache.get("%s|%d" % (source, delay), lambda: sympy_invlaplace(source, delay))
    got, why = read_result(result, "invLaplace")
    if why:
        return why
    for _ in range(5):
        value = rng.uniform(0.1, 4) + (0.5 if delay else 0)
        w = complex(sympy.N(want.subs(t, value), 30))
        g = engine_value(got, "t", value)
        if not close(g, w):
            return "at t = %.6g: %s, SymPy %s (%s)" % (value, g, w, want)
    return None


def sympy_fourier(source):
    import sympy
    t = sympy.Symbol("t", real=True)
    k = sympy.Symbol("k", real=True)
    env = {"t": t, "exp": sympy.exp, "Abs": sympy.Abs, "Heaviside": sympy.Heaviside}
    return sympy.fourier_transform(eval(source, env), t, k)  # noqa: S307 - generated here


def judge_fourier(case, result, rng, cache):
    import sympy
    source, n = case
    k = sympy.Symbol("k", real=True)
    ft = cache.get(source, lambda: sympy_fourier(source))
    # SymPy gives the even pairs for k > 0 only; they are even in k.
    even = "Heaviside" not in source
    a, b_source = CONVENTIONS[n]
    b = sympy.sympify(b_source)
    got, why = read_result(result, "fourier")
    if why:
        return why
    for p in range(5):
        value = (1 if p % 2 else -1) * rng.uniform(0.2, 3)
        kk = -b * value / (2 * sympy.pi)
        if even:
            kk = abs(kk)
        factor = sympy.sqrt(abs(b) / (2 * sympy.pi) ** (1 - a))
        w = complex(sympy.N(factor * ft.subs(k, kk), 30))
        g = engine_value(got, "w", value)
        if not close(g, w):
            return "at w = %.6g: %s, SymPy %s" % (value, g, w)
    return None


FAMILIES = {
    "laplace": (laplace_case, judge_laplace),
    "invlaplace": (invlaplace_case, judge_invlaplace),
    "fourier": (fourier_case, judge_fourier),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--family", default="laplace", choices=sorted(FAMILIES))
    parser.add_argument("--seed", type=int, default=63)
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--refresh-cache", action="store_true",
                        help="compute SymPy's transforms afresh and write transform_<family>_cache.json")
    args = parser.parse_args()
    cache = RefCache("transform_%s_cache.json" % args.family, args.refresh_cache)
    rng = random.Random(args.seed)
    make, judge = FAMILIES[args.family]
    cases = [make(rng) for _ in range(args.count)]
    lines = "".join(line + "\n" for line, _ in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for (line, case), result in zip(cases, results):
        why = judge(case, result, rng, cache)
        if why:
            failures += 1
            print("FAIL %s\n  -> %s (%s)" % (line.split("\t")[1], result, why))
    cache.save()
    print("%s: %d cases, seed %d, %d failed" % (args.family, len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
