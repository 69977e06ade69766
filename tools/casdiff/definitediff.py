#!/usr/bin/env python3
"""Randomized comparison of definite integrals with SymPy.

Integrands are random members of the families the integrator covers
(polynomials, sines, cosines and exponentials of linear forms, 1/(x^2+c)),
integrands with a pole at or between the bounds (1/(x-p), 1/(x-p)^2),
integrands with an abs, signum or heaviside factor, and integrands without
an elementary antiderivative (e^(-x^2), sin(x)/x) that go to the numeric
integral. Bounds are random rationals, now and then an infinity. Each is
sent through the test driver cas_eval in Real mode and judged by SymPy's
definite integral:
- SymPy gives a finite value (confirmed by its quadrature): the engine's answer agrees within 1E-9
  (relative above 1), or the integral stays unevaluated;
- SymPy finds the integral divergent or undefined: the engine never answers
  a finite number;
- SymPy cannot tell (or takes too long): the case is not judged.
Exit status 1 when any answer was wrong.

SymPy's judgements depend on the case alone and take most of the time: they
are read from definite_cache.json beside this script where it holds the case,
computed otherwise (one cut short by the time limit is never written);
--refresh-cache computes all, with a longer time limit, and rewrites the file.
"""
import argparse
import os
import random
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from integratediff import E, INTEGRAL, coefficient, linear, to_sympy  # noqa: E402
from refcache import RefCache  # noqa: E402

INFINITY = "\\xEE\\x05"
SYMPY_SECONDS = 8
# A refresh of the cache waits longer, so that the file holds the judgements
# the time limit of an ordinary run would cut short.
REFRESH_SECONDS = 180
# The cases whose reference the time limit cut short.
TIMED_OUT = set()


def bound(rng):
    p = rng.randint(-12, 12)
    q = rng.randint(1, 4)
    return "%d" % p if q == 1 else "(%d)/%d" % (p, q)


def smooth(rng):
    kind = rng.randrange(5)
    if kind == 0:
        return "+".join("%s*x^%d" % (coefficient(rng), k) for k in range(rng.randint(1, 4)))
    if kind == 1:
        return "%s*%s(%s)" % (coefficient(rng), rng.choice(["sin", "cos"]), linear(rng))
    if kind == 2:
        return "%s*%s^(%s)" % (coefficient(rng), E, "%s*x" % coefficient(rng))
    if kind == 3:
        return "1/(x^2+%d)" % rng.randint(1, 4)
    return "x*%s^(x/%d)" % (E, rng.randint(1, 3))


def generate(rng):
    """(integrand, lower, upper) in the engine's text."""
    a, b = bound(rng), bound(rng)
    kind = rng.randrange(8)
    if kind == 0:
        return smooth(rng), a, b
    if kind == 1:
        p = rng.randint(-2, 2)
        f = ("1/(x-%d)%s" % (p, rng.choice(["", "^2"]))).replace("--", "+")
        return f, rng.choice([a, "%d" % p]), b
    if kind == 2:
        return "abs(%s)*(%s)" % (linear(rng), smooth(rng)), a, b
    if kind == 3:
        return "signum(%s)*(%s)" % (linear(rng), smooth(rng)), a, b
    if kind == 4:
        return "heaviside(%s)*(%s)" % (linear(rng), smooth(rng)), a, b
    if kind == 5:
        return rng.choice(["%s^(-x^2)" % E, "sin(x)/x", "1/(x^4+1)"]), a, b
    if kind == 6:
        # An infinite bound.
        f = rng.choice(["1/(x^2+%d)" % rng.randint(1, 4), "%s^(-x)" % E, "%s^(-x^2)" % E, "x^2", "1/x^2", "sin(x)"])
        lower = rng.choice(["0", "1", "-" + INFINITY])
        return f, lower, INFINITY
    return ("1/(x-%d)" % rng.randint(-2, 2)).replace("--", "+"), "-%d" % rng.randint(1, 3), "%d" % rng.randint(1, 3)


def sympy_text(text):
    return text.replace(INFINITY, "oo")


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout()


def reference(integrand, lower, upper):
    """('value', v), ('divergent', None) or (None, None) when SymPy cannot tell."""
    import sympy
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(SYMPY_SECONDS)
    try:
        f, x = to_sympy(integrand)
        a = sympy.sympify(sympy_text(lower))
        b = sympy.sympify(sympy_text(upper))
        r = sympy.integrate(f, (x, a, b))
        if r.has(sympy.Integral):
            return None, None
        if r in (sympy.oo, -sympy.oo, sympy.zoo) or r is sympy.nan or r.has(sympy.oo, -sympy.oo, sympy.zoo, sympy.nan):
            return "divergent", None
        v = complex(sympy.N(r, 30))
        if abs(v.imag) > 1e-20 * max(1.0, abs(v)):
            return None, None
        # A closed form is trusted only when quadrature agrees (SymPy's
        # closed forms of some special-function integrals have the wrong sign).
        q = complex(sympy.N(sympy.Integral(f, (x, a, b)), 20))
        if abs(q - v) > 1e-7 * max(1.0, abs(v)):
            return None, None
        return "value", v.real
    except Timeout:
        TIMED_OUT.add((integrand, lower, upper))
        return None, None
    except Exception:  # noqa: BLE001 - SymPy gives up on some forms
        return None, None
    finally:
        signal.alarm(0)


def engine_value(result):
    """('unevaluated', None), ('finite', v), ('infinite', None) or ('other', None)."""
    import sympy
    if "\\xEES" in result:
        return "unevaluated", None
    if result.startswith("ERROR"):
        return "other", None
    # The exponent sign of a printed decimal, and the negative sign after it.
    text = (result.replace("\u221e", "oo").replace("\u1d07", "*10**").replace("\\xEE\x03\\xEC\\xEB", "*10**-")
            .replace("\\xEE\x03", "*10**").replace("undef", "nan"))
    try:
        v, _ = to_sympy(text)
        if v.has(sympy.oo, -sympy.oo, sympy.zoo, sympy.nan):
            return "infinite", None
        z = complex(sympy.N(v, 30))
    except Exception:  # noqa: BLE001 - an unreadable answer counts as other
        return "other", None
    if abs(z.imag) > 1e-12 * max(1.0, abs(z)):
        return "other", None
    return "finite", z.real


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=80)
    parser.add_argument("--refresh-cache", action="store_true",
                        help="compute SymPy's judgements afresh and write definite_cache.json")
    args = parser.parse_args()
    cache = RefCache("definite_cache.json", args.refresh_cache, encode=list, decode=tuple)
    if args.refresh_cache:
        global SYMPY_SECONDS
        SYMPY_SECONDS = REFRESH_SECONDS
    rng = random.Random(args.seed)
    cases = [generate(rng) for _ in range(args.count)]
    lines = "".join("Real\t%s(%s,x,%s,%s)\n" % (INTEGRAL, f, a, b) for f, a, b in cases)
    out = subprocess.run([args.driver], input=lines, capture_output=True, text=True, timeout=3000)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = judged = answered = 0
    for (f, a, b), result in zip(cases, results):
        kind, want = cache.get("%s|%s|%s" % (f, a, b), lambda: reference(f, a, b),
                               keep=lambda _: (f, a, b) not in TIMED_OUT)
        got_kind, got = engine_value(result)
        answered += got_kind in ("finite", "infinite")
        if kind is None:
            continue
        judged += 1
        why = None
        if kind == "value":
            if got_kind == "finite":
                if abs(got - want) > 1e-9 * max(1.0, abs(want)):
                    why = "SymPy gives %r" % want
            elif got_kind != "unevaluated":
                why = "SymPy gives the finite value %r" % want
        elif got_kind == "finite":
            why = "SymPy finds the integral divergent or undefined"
        if why:
            failures += 1
            print("FAIL %s(%s,x,%s,%s)\n  -> %s (%s)" % (INTEGRAL, f, a, b, result, why))
    cache.save()
    print("definite: %d cases, seed %d, %d judged, %d answered, %d failed"
          % (len(cases), args.seed, judged, answered, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
