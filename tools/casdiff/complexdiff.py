#!/usr/bin/env python3
"""Randomized comparison of cExpand with SymPy.

Cases are random expressions in Complex mode built from Gaussian integers,
the names x and y (which cExpand takes as real), sums, products, small
integer powers, square roots, e^u, the trigonometric and hyperbolic
functions, ln, log, arctan, abs, arg, signum and conjg, and the inverse
functions with branch cuts of non-real arguments, run through the test
driver cas_eval. Each result must
be in rectangular form (A + B*I with no I inside A, B or any function) and
agree with the input at two random real points of x and y, both evaluated by
SymPy. Exit status 1 when any case failed.
"""
import argparse
import random
import subprocess
import sys

E = "\\xEE\\x02"
FUNCTIONS = ["sin", "cos", "tan", "sinh", "cosh", "tanh", "ln", "log", "tan\\xED\\xFC", "exp", "abs", "arg",
             "signum", "conjg"]
# Inverse functions with branch cuts on the real line get non-real arguments only.
CUT_FUNCTIONS = ["sin\\xED\\xFC", "cos\\xED\\xFC", "sinh\\xED\\xFC", "cosh\\xED\\xFC", "tanh\\xED\\xFC"]


def gaussian(rng):
    a, b = rng.randint(-3, 3), rng.choice([-2, -1, 1, 2, 3])
    if a == 0:
        return "%d*\u2148" % b
    return "(%d%+d*\u2148)" % (a, b)


def atom(rng):
    return rng.choice([gaussian(rng), gaussian(rng), "x", "y", "(x+%s)" % gaussian(rng), str(rng.randint(1, 4))])


def expression(rng, depth):
    if depth <= 0:
        return atom(rng)
    kind = rng.randrange(7)
    if kind == 0:
        return "%s+%s" % (expression(rng, depth - 1), expression(rng, depth - 1))
    if kind == 1:
        return "(%s)*(%s)" % (expression(rng, depth - 1), expression(rng, depth - 1))
    if kind == 2:
        return "(%s)^%d" % (expression(rng, depth - 1), rng.choice([2, 3, -1, -2]))
    if kind == 3:
        return "(%s)^(1/2)" % gaussian(rng)
    if kind == 4:
        return "%s(%s)" % (rng.choice(CUT_FUNCTIONS), gaussian(rng))
    f = rng.choice(FUNCTIONS)
    inner = expression(rng, 0) if rng.random() < 0.7 else gaussian(rng)
    if f == "exp":
        return "%s^(%s)" % (E, inner)
    return "%s(%s)" % (f, inner)


def generate(rng):
    return "cExpand(%s)" % expression(rng, rng.randint(1, 2))


def to_sympy(text):
    import sympy
    x, y = sympy.symbols("x y", real=True)
    text = (text.replace("\u00b7", "*").replace("^", "**").replace("\u2148", "I").replace("\u03c0", "pi")
            .replace("\\xEE\x02", "E").replace(E, "E").replace("sinh\\xED\\xFC", "asinh").replace("cosh\\xED\\xFC", "acosh")
            .replace("tanh\\xED\\xFC", "atanh").replace("sin\\xED\\xFC", "asin").replace("cos\\xED\\xFC", "acos")
            .replace("tan\\xED\\xFC", "atan").replace("log(", "log10(").replace("ln(", "log(").replace("signum(", "sign("))
    return sympy.sympify(text, locals={"x": x, "y": y, "E": sympy.E, "atan": sympy.atan, "log": sympy.log,
                                       "sign": sympy.sign, "abs": sympy.Abs,
                                       "arg": sympy.arg, "conjg": sympy.conjugate,
                                       "log10": lambda u: sympy.log(u, 10)})


def judge(case, result):
    import sympy
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    want = to_sympy(case[len("cExpand("):-1])
    expanded = sympy.expand(got)
    b = expanded.coeff(sympy.I)
    a = sympy.expand(expanded - b * sympy.I)
    if a.has(sympy.I) or b.has(sympy.I):
        return "not rectangular"
    x, y = sympy.symbols("x y", real=True)
    for px, py in ((0.7, -1.3), (-0.4, 2.1)):
        at = {x: px, y: py}
        try:
            g = complex(sympy.N(got.subs(at), 30))
            w = complex(sympy.N(want.subs(at), 30))
        except TypeError:
            return "no value at x=%g, y=%g" % (px, py)
        if abs(g - w) > 1e-9 * max(1.0, abs(w)):
            return "value %r at x=%g, y=%g, SymPy %r" % (g, px, py, w)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    cases = [generate(rng) for _ in range(args.count)]
    out = subprocess.run([args.driver], input="".join("Complex\t%s\n" % c for c in cases), capture_output=True,
                         text=True, timeout=1800)
    results = out.stdout.split("\n")
    if out.returncode != 0 or len(results) < len(cases):
        print("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return 1
    failures = 0
    for case, result in zip(cases, results):
        why = judge(case, result)
        if why:
            failures += 1
            print("FAIL %s\n  -> %s (%s)" % (case, result, why))
    print("cexpand: %d cases, seed %d, %d failed" % (len(cases), args.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
