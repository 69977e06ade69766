"""The partfrac family of casdiff: partial fractions through expand(e, x).

A case is a proper fraction N/D in x with a planted denominator: the product
of a constant and one to three distinct factors irreducible over the
rationals (x - a, x^2 + b with b > 0, x^2 + x + c with c >= 1), each to a
power 1 to 3; N is a random non-zero integer polynomial of lower degree. The
engine's expand((N)/(D),x) must equal N/D (SymPy's cancel of the difference
is 0), and every term's denominator, constants aside, must be a power of one
irreducible factor of D, no higher than D holds it.
"""
import random

NAMES = ["x"]


def to_sympy(text):
    import sympy
    text = text.replace("\u00b7", "*").replace("^", "**")
    return sympy.sympify(text, locals={"x": sympy.Symbol("x")})


def factor_text(kind, value):
    if kind == "lin":
        return "(x%+d)" % -value if value else "x"
    if kind == "sq":
        return "(x^2+%d)" % value
    return "(x^2+x+%d)" % value


def factor_degree(kind):
    return 1 if kind == "lin" else 2


# Total degree of the planted denominator at most this, so that SymPy judges quickly.
MAX_DEGREE = 7


def random_partfrac(rng):
    factors = []
    used = set()
    degree = 0
    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(["lin", "lin", "sq", "tri"])
        value = rng.randint(-5, 5) if kind == "lin" else rng.randint(1, 4)
        multiplicity = rng.choice([1, 1, 2, 3])
        if (kind, value) in used or degree + factor_degree(kind) * multiplicity > MAX_DEGREE:
            continue
        used.add((kind, value))
        degree += factor_degree(kind) * multiplicity
        factors.append((kind, value, multiplicity))
    if not factors:
        factors.append(("lin", 1, 2))
        degree = 2
    content = rng.choice([1, 1, 2, 3, -1])
    numerator = [rng.randint(-4, 4) for _ in range(rng.randint(1, degree))]
    if not any(numerator):
        numerator[0] = 1
    return (content, factors, numerator)


def numerator_text(coefficients):
    text = "+".join("(%d)*x^%d" % (c, k) for k, c in enumerate(coefficients) if c)
    return text or "0"


def denominator_text(content, factors):
    parts = [str(content)] + [factor_text(k, v) + ("^%d" % m if m > 1 else "") for k, v, m in factors]
    return "*".join(parts)


def partfrac_text(case):
    content, factors, numerator = case
    return "expand((%s)/(%s),x)" % (numerator_text(numerator), denominator_text(content, factors))


def judge_partfrac(case, result):
    import sympy
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    x = sympy.Symbol("x")
    content, factors, numerator = case
    want = to_sympy(numerator_text(numerator)) / to_sympy(denominator_text(content, factors))
    if sympy.cancel(got - want) != 0:
        return "differs from the input by %s" % sympy.cancel(got - want)
    planted = {}
    for kind, value, multiplicity in factors:
        planted[sympy.Poly(to_sympy(factor_text(kind, value)), x).monic()] = multiplicity
    for term in sympy.Add.make_args(got):
        _, den = sympy.fraction(sympy.together(term))
        if not den.has(x):
            continue
        _, parts = sympy.factor_list(den, x)
        if len(parts) != 1:
            return "term %s has a denominator of several factors" % term
        base, power = parts[0]
        monic = sympy.Poly(base, x).monic()
        if monic not in planted:
            return "term %s has a denominator that is no factor of the input's" % term
        if power > planted[monic]:
            return "term %s has a higher power than the input's denominator" % term
    return None


def shrink_partfrac(case, fails):
    content, factors, numerator = case
    candidates = []
    for i in range(len(factors)):
        if len(factors) > 1:
            candidates.append((content, factors[:i] + factors[i + 1:], numerator))
        kind, value, multiplicity = factors[i]
        if multiplicity > 1:
            candidates.append((content, factors[:i] + [(kind, value, multiplicity - 1)] + factors[i + 1:], numerator))
    if len(numerator) > 1:
        candidates.append((content, factors, numerator[:-1]))
    for candidate in candidates:
        degree = sum((1 if k == "lin" else 2) * m for k, _, m in candidate[1])
        if len(candidate[2]) <= degree and fails(candidate):
            return shrink_partfrac(candidate, fails)
    return case



