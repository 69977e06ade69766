#!/usr/bin/env python3
"""Randomized comparison of the algebra engine with an independent system.

Cases are generated from a seed, run through the test driver cas_eval in
batches, and each result is judged:

  expand  random products and integer powers of sums in up to three names:
          the result must equal SymPy's expansion and hold no parenthesised
          sum (no product with a sum factor, no power of a sum);
  logic   random and/or/xor/not combinations of up to five interval relations
          on one or two names, with free boolean names: the result must agree
          with the input at every sample point (each bound, 0.5 either side,
          midpoints, and -100, 100) for both truth values of each boolean name;
  gcd     gcd or lcm of two expanded products with a planted common factor, in
          one to three names: the engine's result divided by SymPy's must be
          1 or -1;
  combine random sums of two to four fractions of small polynomials: the
          result must be one fraction of polynomials, equal to the input at
          random rational points;
  factor  planted products of one to four factors with multiplicities 1 to 3,
          a random content and sign, in one or two names, expanded: the
          printed product must expand to the input, every non-constant factor
          must be irreducible over the rationals, and the multiset of
          primitive factors must equal SymPy's factor_list up to sign.
  partfrac partial fractions of proper fractions with planted denominators
          (partfrac.py).
  rfactor rFactor of expanded random products of one to three quadratics in
          x: the result must equal the input (SymPy, radicals exact) and no
          factor may have degree above 2.
  simplify random trees of depth up to 4 over x and y (sums, differences,
          products, quotients, integer powers up to 6, square and cube roots
          of integers): the result must equal the input at five random points
          (SymPy's 40-digit values against the engine's 15 digits, relative
          1E-9), and must not be an error where the input had none.

  solve   solve(equation, x) for polynomials with planted rational roots
          (degree up to 6, repeated roots), quadratics with irrational roots,
          and quotients with planted roots and planted poles (a pole may also
          be a root of the numerator): the returned solutions must be SymPy's
          real solution set (within 1E-9), each value must leave a residual of
          at most 1E-9, and none may be a pole.

A failing case is shrunk (fewer terms and operands, lower degrees) and
printed as a row for tests/cas/algebra_examples.tsv; --append writes it there.
Exit status 1 when any case failed.
"""
import argparse
import itertools
import random
import re
import subprocess
import sys

from partfrac import judge_partfrac, partfrac_text, random_partfrac, shrink_partfrac

# --- Running the driver -----------------------------------------------------


class Driver:
    def __init__(self, path):
        self.path = path

    def run(self, texts):
        out = subprocess.run([self.path], input="\n".join(texts) + "\n", capture_output=True, text=True,
                             timeout=1800)
        lines = out.stdout.split("\n")
        if out.returncode != 0 or len(lines) < len(texts):
            raise RuntimeError("cas_eval failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
        return lines[:len(texts)]


# --- Expand -----------------------------------------------------------------

NAMES = ["x", "y", "z"]


def random_term(rng, names):
    coefficient = rng.choice([1, 1, 1, 2, 3, -1, -2, 5])
    power = rng.choice([0, 1, 1, 2])
    name = rng.choice(names)
    if power == 0:
        return (coefficient, None, 0)
    return (coefficient, name, power)


# The exponents of one case add up to at most this, so that every expansion
# fits the engine's memory and its 15360-character results.
MAX_TOTAL_EXPONENT = 7


def random_product(rng):
    names = NAMES[:rng.randint(1, 3)]
    factors = []
    budget = MAX_TOTAL_EXPONENT
    for _ in range(rng.randint(1, 3)):
        if budget <= 0:
            break
        terms = [random_term(rng, names) for _ in range(rng.randint(2, 3))]
        exponent = min(budget, rng.choice([1, 1, 2, 3, 4, 5]))
        budget -= exponent
        factors.append((terms, exponent))
    return factors


def term_text(term):
    c, name, power = term
    if name is None:
        return str(c)
    body = name if power == 1 else "%s^%d" % (name, power)
    if c == 1:
        return body
    if c == -1:
        return "-" + body
    return "%d*%s" % (c, body)


def sum_text(terms):
    text = ""
    for i, term in enumerate(terms):
        t = term_text(term)
        text += t if i == 0 or t.startswith("-") else "+" + t
    return text


def product_text(factors):
    parts = []
    for terms, exponent in factors:
        s = "(" + sum_text(terms) + ")"
        parts.append(s if exponent == 1 else "%s^%d" % (s, exponent))
    return "expand(" + "*".join(parts) + ")"


def to_sympy(text):
    import sympy
    text = text.replace("\u00b7", "*").replace("^", "**").replace("\u2148", "I").replace("\u03c0", "pi")
    return sympy.sympify(text, locals={n: sympy.Symbol(n) for n in NAMES})


def judge_expand(case, result):
    import sympy
    text = product_text(case)
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    if "(" in result:
        return "not fully expanded: " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    want = sympy.expand(to_sympy(text[len("expand("):-1]))
    if sympy.expand(got - want) != 0:
        return "differs from SymPy's %s" % want
    return None


def shrink_expand(case, fails):
    changed = True
    while changed:
        changed = False
        candidates = []
        for i in range(len(case)):
            if len(case) > 1:
                candidates.append(case[:i] + case[i + 1:])
            terms, exponent = case[i]
            if exponent > 1:
                candidates.append(case[:i] + [(terms, exponent - 1)] + case[i + 1:])
            if len(terms) > 2:
                for j in range(len(terms)):
                    candidates.append(case[:i] + [(terms[:j] + terms[j + 1:], exponent)] + case[i + 1:])
        for candidate in candidates:
            if fails(candidate):
                case = candidate
                changed = True
                break
    return case


# --- Logic ------------------------------------------------------------------

RELATIONS = ["<", ">", "\u2264", "\u2265", "=", "\u2260"]
PY_RELATIONS = {"<": "<", ">": ">", "\u2264": "<=", "\u2265": ">=", "=": "==", "\u2260": "!="}


def random_condition(rng, depth, names, booleans):
    if depth == 0 or rng.random() < 0.3:
        if booleans and rng.random() < 0.15:
            return ("name", rng.choice(booleans))
        return ("rel", rng.choice(names), rng.choice(RELATIONS), rng.randint(-3, 3))
    kind = rng.choice(["and", "or", "xor", "not", "and", "or"])
    if kind == "not":
        return ("not", random_condition(rng, depth - 1, names, booleans))
    return (kind, random_condition(rng, depth - 1, names, booleans), random_condition(rng, depth - 1, names, booleans))


def leaves(c):
    if c[0] in ("rel", "name"):
        return 1
    return sum(leaves(x) for x in c[1:])


def random_logic(rng):
    names = ["x", "y"][:rng.randint(1, 2)]
    booleans = ["p", "q"][:rng.randint(0, 2)]
    while True:
        c = random_condition(rng, 3, names, booleans)
        if 2 <= leaves(c) <= 5:
            return c


def condition_text(c):
    kind = c[0]
    if kind == "rel":
        return "%s%s%d" % (c[1], c[2], c[3])
    if kind == "name":
        return c[1]
    if kind == "not":
        return "not(" + condition_text(c[1]) + ")"
    return "(" + condition_text(c[1]) + ") " + kind + " (" + condition_text(c[2]) + ")"


def condition_value(c, env):
    kind = c[0]
    if kind == "rel":
        v = env[c[1]]
        return {"<": v < c[3], ">": v > c[3], "\u2264": v <= c[3], "\u2265": v >= c[3], "=": v == c[3],
                "\u2260": v != c[3]}[c[2]]
    if kind == "name":
        return env[c[1]]
    if kind == "not":
        return not condition_value(c[1], env)
    a, b = condition_value(c[1], env), condition_value(c[2], env)
    return {"and": a and b, "or": a or b, "xor": a != b}[kind]


def bounds_of(c, out):
    if c[0] == "rel":
        out.add(c[3])
    elif c[0] != "name":
        for x in c[1:]:
            bounds_of(x, out)
    return out


def sample_points(c):
    bounds = sorted(bounds_of(c, set()))
    points = {-100.0, 100.0}
    for b in bounds:
        points.update((b, b - 0.5, b + 0.5))
    for a, b in zip(bounds, bounds[1:]):
        points.add((a + b) / 2)
    return sorted(points)


class PrintedCondition:
    """The engine's printed condition, read back: or and xor at one level
    below and, not(...) and parentheses, chains of relations."""

    SPLIT = re.compile(r"( and | or | xor |not\(|\(|\))")

    def __init__(self, text):
        self.tokens = [t.strip() for t in self.SPLIT.split(text.strip()) if t.strip()]
        self.at = 0
        self.tree = self.parse_or()
        if self.at != len(self.tokens):
            raise ValueError("trailing text in %r" % text)

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else None

    def take(self):
        self.at += 1
        return self.tokens[self.at - 1]

    def parse_or(self):
        left = self.parse_and()
        while self.peek() in ("or", "xor"):
            kind = self.take()
            left = (kind, left, self.parse_and())
        return left

    def parse_and(self):
        left = self.parse_unary()
        while self.peek() == "and":
            self.take()
            left = ("and", left, self.parse_unary())
        return left

    def parse_unary(self):
        if self.peek() is None:
            raise ValueError("text ends early")
        token = self.take()
        if token == "not(":
            inner = self.parse_or()
            if self.take() != ")":
                raise ValueError("unclosed not")
            return ("not", inner)
        if token == "(":
            inner = self.parse_or()
            if self.take() != ")":
                raise ValueError("unclosed parenthesis")
            return inner
        if token in ("TRUE", "true"):
            return ("const", True)
        if token in ("FALSE", "false", "No Solution"):
            return ("const", False)
        return ("chain", token)

    @staticmethod
    def side_value(text, env):
        text = text.replace("\u00b7", "*").replace("^", "**")
        return eval(text, {"__builtins__": {}}, dict(env))  # the engine's own linear text, names bound

    def value(self, node, env):
        kind = node[0]
        if kind == "const":
            return node[1]
        if kind == "not":
            return not self.value(node[1], env)
        if kind in ("and", "or", "xor"):
            a, b = self.value(node[1], env), self.value(node[2], env)
            return {"and": a and b, "or": a or b, "xor": a != b}[kind]
        text = node[1]
        if re.fullmatch(r"[a-z]+", text):
            return env[text]
        parts = re.split("(\u2264|\u2265|\u2260|<|>|=)", text)
        sides = [self.side_value(p, env) for p in parts[0::2]]
        ops = parts[1::2]
        return all(eval("a %s b" % PY_RELATIONS[op], {}, {"a": a, "b": b})
                   for op, a, b in zip(ops, sides, sides[1:]))


def judge_logic(case, result):
    if result.startswith("ERROR") or result == "Undefined":
        return "engine answered " + result
    try:
        printed = PrintedCondition(result)
    except ValueError as error:
        return str(error)
    names = sorted({n for n in re.findall(r"\b[xy]\b", condition_text(case))})
    booleans = sorted({n for n in re.findall(r"\b[pq]\b", condition_text(case))})
    points = sample_points(case)
    for values in itertools.product(points, repeat=len(names)):
        for truths in itertools.product([False, True], repeat=len(booleans)):
            env = dict(zip(names, values))
            env.update(zip(booleans, truths))
            env.setdefault("x", 0.0)
            env.setdefault("y", 0.0)
            try:
                got = printed.value(printed.tree, env)
            except (KeyError, SyntaxError, NameError, ZeroDivisionError) as error:
                return "cannot evaluate %r (%s)" % (result, error)
            if got != condition_value(case, env):
                return "differs at %s" % env
    return None


def shrink_logic(case, fails):
    def smaller(c):
        if c[0] in ("rel", "name"):
            return
        for x in c[1:]:
            yield x
        for i in range(1, len(c)):
            for s in smaller(c[i]):
                yield c[:i] + (s,) + c[i + 1:]

    changed = True
    while changed:
        changed = False
        for candidate in smaller(case):
            if fails(candidate):
                case, changed = candidate, True
                break
    return case


# --- Gcd and lcm ------------------------------------------------------------


def random_poly(rng, names, max_power=2):
    terms = []
    for _ in range(rng.randint(1, 3)):
        c = rng.choice([1, 1, 2, 3, -1, -2, 5])
        monomial = [(n, rng.randint(0, max_power)) for n in names if rng.random() < 0.7]
        terms.append((c, [m for m in monomial if m[1] > 0]))
    if all(not m for _, m in terms):
        terms.append((1, [(names[0], 1)]))
    return terms


def poly_text(terms):
    parts = []
    for c, monomial in terms:
        factors = ["%s^%d" % (n, k) if k > 1 else n for n, k in monomial]
        body = "*".join(factors)
        if not body:
            parts.append(str(c))
        elif c == 1:
            parts.append(body)
        else:
            parts.append("%d*%s" % (c, body))
    text = ""
    for i, part in enumerate(parts):
        text += part if i == 0 or part.startswith("-") else "+" + part
    return text


def random_nonzero_poly(rng, names, max_power=2):
    while True:
        terms = random_poly(rng, names, max_power)
        if to_sympy(poly_text(terms)) != 0:
            return terms


def random_gcd(rng):
    names = NAMES[:rng.randint(1, 3)]
    op = rng.choice(["gcd", "lcm"])
    return (op, random_nonzero_poly(rng, names), random_nonzero_poly(rng, names), random_nonzero_poly(rng, names))


def gcd_text(case):
    op, f, p, q = case
    return "%s(expand((%s)*(%s)),expand((%s)*(%s)))" % (op, poly_text(f), poly_text(p), poly_text(f),
                                                        poly_text(q))


def judge_gcd(case, result):
    import sympy
    op, f, p, q = case
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    a = sympy.expand(to_sympy(poly_text(f)) * to_sympy(poly_text(p)))
    b = sympy.expand(to_sympy(poly_text(f)) * to_sympy(poly_text(q)))
    want = sympy.gcd(a, b) if op == "gcd" else sympy.lcm(a, b)
    ratio = sympy.cancel(got / want)
    if ratio not in (1, -1):
        return "%s / SymPy's %s is %s" % (result, want, ratio)
    return None


def shrink_gcd(case, fails):
    op, f, p, q = case
    for i in range(3):
        for j in range(len(case[1 + i])):
            parts = [f, p, q]
            if len(parts[i]) < 2:
                continue
            parts[i] = parts[i][:j] + parts[i][j + 1:]
            candidate = (op, parts[0], parts[1], parts[2])
            if fails(candidate):
                return shrink_gcd(candidate, fails)
    return case


# --- Combine ----------------------------------------------------------------


def random_fractions(rng):
    names = NAMES[:rng.randint(1, 2)]
    return [(random_poly(rng, names, 1), random_nonzero_poly(rng, names, 2)) for _ in range(rng.randint(2, 4))]


def fractions_text(case):
    return "combine(" + "+".join("(%s)/(%s)" % (poly_text(n), poly_text(d)) for n, d in case) + ")"


def judge_combine(case, result):
    import sympy
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    symbols = [sympy.Symbol(n) for n in NAMES]
    num, den = sympy.fraction(got)
    if not (num.is_polynomial(*symbols) and den.is_polynomial(*symbols)):
        return "not one fraction of polynomials: " + result
    want = to_sympy(fractions_text(case)[len("combine("):-1])
    rng = random.Random(len(result))
    checked = 0
    for _ in range(12):
        point = {s: sympy.Rational(rng.randint(-30, 30), rng.randint(1, 7)) for s in symbols}
        w = want.subs(point)
        g = got.subs(point)
        if w.has(sympy.zoo, sympy.nan) or g.has(sympy.zoo, sympy.nan):
            continue
        checked += 1
        if sympy.simplify(w - g) != 0:
            return "differs from the input at %s: %s against %s" % (point, g, w)
    if checked == 0:
        return "no point where both sides are defined"
    return None


def shrink_combine(case, fails):
    for i in range(len(case)):
        if len(case) > 2:
            candidate = case[:i] + case[i + 1:]
            if fails(candidate):
                return shrink_combine(candidate, fails)
    return case


# --- Simplify ---------------------------------------------------------------


def random_tree(rng, depth):
    """A random expression as a nested tuple."""
    if depth == 0 or rng.random() < 0.25:
        kind = rng.random()
        if kind < 0.55:
            return ("name", rng.choice(["x", "y"]))
        if kind < 0.8:
            return ("int", rng.randint(1, 9))
        return ("root", rng.randint(2, 12), rng.choice([2, 2, 3]))
    op = rng.choice(["+", "+", "-", "*", "*", "/", "^"])
    if op == "^":
        exponent = rng.randint(1, 6)
        # Large powers only of small bases, so that expansions stay small.
        return ("^", random_tree(rng, min(depth - 1, 1 if exponent > 3 else 2)), exponent)
    return (op, random_tree(rng, depth - 1), random_tree(rng, depth - 1))


def tree_text(t):
    kind = t[0]
    if kind == "name":
        return t[1]
    if kind == "int":
        return str(t[1])
    if kind == "root":
        return "%d^(1/%d)" % (t[1], t[2])
    if kind == "^":
        return "(%s)^%d" % (tree_text(t[1]), t[2])
    return "(%s)%s(%s)" % (tree_text(t[1]), kind, tree_text(t[2]))


def simplify_text(t):
    return "simplify(%s)" % tree_text(t)


def simplify_sympy(text):
    import sympy
    text = text.replace("\u00b7", "*").replace("^", "**").replace("\u03c0", "pi")
    local = {n: sympy.Symbol(n) for n in NAMES}
    local.update({"abs": sympy.Abs, "ln": sympy.log, "sqrt": sympy.sqrt})
    return sympy.sympify(text, locals=local)


def judge_simplify(case, result):
    import sympy
    want = simplify_sympy(tree_text(case))
    if want.has(sympy.zoo, sympy.nan):
        # A division by a difference that is identically zero: Undefined is right.
        return None if result == "Undefined" else "defined result %r of an undefined input" % result
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = simplify_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    x, y = sympy.Symbol("x"), sympy.Symbol("y")
    rng = random.Random(tree_text(case))
    checked = 0
    for _ in range(40):
        if checked == 5:
            break
        point = {x: sympy.Rational(rng.randint(-30, 30), rng.randint(1, 9)),
                 y: sympy.Rational(rng.randint(-30, 30), rng.randint(1, 9))}
        w = want.subs(point).evalf(40)
        if w.has(sympy.zoo, sympy.nan, sympy.oo, -sympy.oo) or not w.is_real:
            continue
        g = got.subs(point).evalf(40)
        if g.has(sympy.zoo, sympy.nan) or not g.is_real:
            return "not defined at %s where the input is %s" % (point, w)
        if abs(g - w) > sympy.Float("1e-9", 40) * max(1, abs(w)):
            return "differs at %s: %s against %s" % (point, g, w)
        checked += 1
    return None


def shrink_simplify(case, fails):
    """Replaces subtrees by their own operands while the case still fails."""
    if case[0] in ("+", "-", "*", "/"):
        for part in (case[1], case[2]):
            if fails(part):
                return shrink_simplify(part, fails)
    if case[0] == "^" and fails(case[1]):
        return shrink_simplify(case[1], fails)
    return case


def random_simplify(rng):
    return random_tree(rng, 4)


# --- rFactor ----------------------------------------------------------------


def random_quadratics(rng):
    factors = []
    for _ in range(rng.randint(1, 3)):
        a = rng.choice([1, 1, 1, 2, -1, 3])
        b = rng.randint(-4, 4)
        c = rng.choice([-7, -5, -3, -2, -1, 1, 2, 3, 5, 6])
        factors.append((a, b, c))
    return factors


def quadratics_text(case):
    parts = ["(%d*x^2+%d*x+%d)" % f for f in case]
    return ("rFactor(expand(" + "*".join(parts) + "))").replace("+-", "-")


def judge_rfactor(case, result):
    import sympy
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    try:
        got = to_sympy(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    x = sympy.Symbol("x")
    want = sympy.Integer(1)
    for a, b, c in case:
        want *= a * x**2 + b * x + c
    if sympy.simplify(sympy.expand(got - want)) != 0:
        return "product differs from the input %s" % sympy.expand(want)
    numerator, denominator = sympy.fraction(got)
    for part in (numerator, denominator):
        for factor in sympy.Mul.make_args(part):
            base = factor.base if factor.is_Pow and factor.exp.is_Integer else factor
            if base.has(x) and sympy.degree(sympy.expand(base), x) > 2:
                return "factor %s has degree above 2" % base
    return None


def shrink_rfactor(case, fails):
    for i in range(len(case)):
        if len(case) > 1:
            candidate = case[:i] + case[i + 1:]
            if fails(candidate):
                return shrink_rfactor(candidate, fails)
    return case


# --- Solve ------------------------------------------------------------------


def planted_root(rng):
    return (rng.randint(-9, 9), rng.choice([1, 1, 1, 2, 3]))


def random_solve(rng):
    kind = rng.choice(["poly", "poly", "quadratic", "rational"])
    if kind == "quadratic":
        while True:
            a, b, c = rng.randint(1, 5), rng.randint(-9, 9), rng.randint(-9, 9)
            d = b * b - 4 * a * c
            if d > 0 and int(d ** 0.5) ** 2 != d:
                return ("quadratic", [a, b, c], [])
    roots = []
    degree = 0
    for _ in range(rng.randint(1, 4)):
        multiplicity = rng.choice([1, 1, 1, 2, 3])
        if degree + multiplicity > 6:
            break
        roots.append((planted_root(rng), multiplicity))
        degree += multiplicity
    if not roots:
        roots.append((planted_root(rng), 1))
    poles = []
    if kind == "rational":
        for _ in range(rng.randint(1, 3)):
            poles.append(planted_root(rng))
        if rng.random() < 0.5:
            # A pole that also cancels a root of the numerator.
            roots.append((poles[0], 1))
    return (kind, roots, poles)


def factor_product(roots):
    import sympy
    x = sympy.Symbol("x")
    product = sympy.Integer(1)
    for (p, q), multiplicity in roots:
        product *= (q * x - p) ** multiplicity
    return sympy.expand(product)


def engine_poly(e):
    return str(e).replace("**", "^")


def solve_sides(case):
    import sympy
    x = sympy.Symbol("x")
    kind, data, poles = case
    if kind == "quadratic":
        a, b, c = data
        return a * x ** 2 + b * x + c, sympy.Integer(1)
    numerator = factor_product(data)
    denominator = factor_product([(pole, 1) for pole in poles]) if poles else sympy.Integer(1)
    return numerator, denominator


def solve_text(case):
    numerator, denominator = solve_sides(case)
    if denominator == 1:
        return "solve(%s=0,x)" % engine_poly(numerator)
    return "solve((%s)/(%s)=0,x)" % (engine_poly(numerator), engine_poly(denominator))


def engine_values(result):
    body = result.strip()
    if body == "No Solution":
        return []
    if not (body.startswith("{") and body.endswith("}")):
        raise ValueError("not a list")
    parts, depth, start = [], 0, 1
    for i, ch in enumerate(body):
        if ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        if (ch == "," and depth == 1) or (i == len(body) - 1):
            parts.append(body[start:i])
            start = i + 1
    values = []
    for part in parts:
        if not part.startswith("x="):
            raise ValueError("not solved for x: " + part)
        values.append(to_sympy(part[2:]))
    return values


def judge_solve(case, result):
    import sympy
    x = sympy.Symbol("x")
    numerator, denominator = solve_sides(case)
    # The quotient as both systems build it: a monomial over a monomial
    # cancels (27·x^3/(3·x) is 9·x^2), so its pole is gone before solve sees
    # it; anything over a sum stays a quotient.
    numerator, denominator = sympy.fraction(numerator / denominator)
    try:
        got = engine_values(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    want = []
    for r in sympy.solve(numerator, x):
        value = complex(sympy.N(r, 30))
        if abs(value.imag) > 1e-12:
            continue
        if abs(complex(sympy.N(denominator.subs(x, r), 30))) < 1e-12:
            continue
        if not any(abs(value.real - w) < 1e-9 for w in want):
            want.append(value.real)
    values = []
    for v in got:
        value = complex(sympy.N(v, 30))
        if abs(value.imag) > 1e-9:
            return "non-real solution %s" % v
        if abs(complex(sympy.N(denominator.subs(x, v), 30))) < 1e-9:
            return "returned a pole %s" % v
        residual = complex(sympy.N((numerator / denominator).subs(x, v), 30))
        if abs(residual) > 1e-9:
            return "residual %s at %s" % (residual, v)
        values.append(value.real)
    if len(values) != len(want) or any(not any(abs(v - w) < 1e-9 for v in values) for w in want):
        return "solutions %s, SymPy's real ones %s" % (sorted(values), sorted(want))
    return None


def shrink_solve(case, fails):
    kind, data, poles = case
    if kind == "quadratic":
        return case
    for i in range(len(data)):
        if len(data) > 1:
            candidate = (kind, data[:i] + data[i + 1:], poles)
            if fails(candidate):
                return shrink_solve(candidate, fails)
    for i in range(len(poles)):
        candidate = (kind, data, poles[:i] + poles[i + 1:])
        if fails(candidate):
            return shrink_solve(candidate, fails)
    return case


# --- Systems ----------------------------------------------------------------

SYSTEM_NAMES = ["x", "y", "z"]


def random_system(rng):
    kind = rng.choice(["linear2", "linear3", "linear2", "quadratic", "circles", "shared", "three"])
    if kind.startswith("linear"):
        n = 2 if kind == "linear2" else 3
        rows = [[rng.randint(-4, 4) for _ in range(n)] for _ in range(n)]
        if rng.random() < 0.3:
            # Singular: one row a multiple of another, the right side consistent or not.
            k = rng.choice([-2, -1, 2, 3])
            rows[-1] = [k * c for c in rows[0]]
        rhs = [rng.randint(-6, 6) for _ in range(n)]
        return (kind, rows, rhs)
    if kind == "three":
        # Three equations in x, y, z built from products of shifted names:
        # families of solutions, points on them, and levels that leave a
        # variable free while an earlier one still constrains it.
        shapes = []
        while len(shapes) < 3:
            shape = rng.choice(["product", "product", "monomial", "sum"])
            i, j, k = (rng.randrange(3) for _ in range(3))
            a, b = rng.randint(-2, 2), rng.randint(-2, 2)
            if shape == "product" and i == j and a == b:
                continue  # a square: no new shape
            shapes.append((shape, i, j, k, a, b))
        return (kind, shapes, None)
    p, q = rng.randint(-3, 3), rng.randint(-3, 3)
    if kind == "shared":
        # Two equations sharing the factor (x - a)(y - b): the lines x = a and
        # y = b solve both, and the planted point (p, q) is a solution apart.
        a, b = rng.randint(-3, 3), rng.randint(-3, 3)
        return (kind, (a, b, p, q), None)
    if kind == "quadratic":
        a, b, c = rng.choice([1, 2, -1]), rng.randint(-2, 2), rng.choice([1, -1, 2])
        first = (a, b, c, -(a * p * p + b * p * q + c * q))  # a x^2 + b x y + c y + d
        u, v = rng.choice([1, 2, -1]), rng.choice([1, -1, 3])
        second = (u, v, -(u * p + v * q))  # u x + v y + w
        return (kind, first, second)
    circles = []
    for _ in range(2):
        a, b = rng.randint(-4, 4), rng.randint(-4, 4)
        circles.append((a, b, -(p * p + q * q + a * p + b * q)))
    if circles[0][:2] == circles[1][:2]:
        circles[1] = (circles[1][0] + 1, circles[1][1], circles[1][2] - p)
    return (kind, circles, None)


def system_equations(case):
    import sympy
    x, y, z = (sympy.Symbol(n) for n in SYSTEM_NAMES)
    kind, first, second = case
    if kind == "three":
        names = [x, y, z]
        equations = []
        for shape, i, j, k, a, b in first:
            u, v, w = names[i], names[j], names[k]
            if shape == "product":
                equations.append(sympy.expand((u - a) * (v - b)))
            elif shape == "monomial":
                equations.append(u * v - w)
            else:
                equations.append(u * v + a * w + b)
        return equations, names
    if kind.startswith("linear"):
        names = [x, y, z][:len(first)]
        return [sum(c * v for c, v in zip(row, names)) - r for row, r in zip(first, second)], names
    if kind == "shared":
        a, b, p, q = first
        common = (x - a) * (y - b)
        return [sympy.expand(common * (x - p)), sympy.expand(common * (y - q))], [x, y]
    if kind == "quadratic":
        a, b, c, d = first
        u, v, w = second
        return [a * x ** 2 + b * x * y + c * y + d, u * x + v * y + w], [x, y]
    return [x ** 2 + y ** 2 + a * x + b * y + c for a, b, c in first], [x, y]


def system_text(case):
    equations, names = system_equations(case)
    eqs = ",".join(engine_poly(e) + "=0" for e in equations)
    return "solve({%s},{%s})" % (eqs, ",".join(str(n) for n in names))


def split_top(body):
    parts, depth, start = [], 0, 1
    for i, ch in enumerate(body):
        if ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        if (ch == "," and depth == 1) or (i == len(body) - 1 and depth == 0):
            parts.append(body[start:i])
            start = i + 1
    return parts


def engine_tuples(result):
    body = result.strip()
    if body == "No Solution":
        return []
    if not (body.startswith("{") and body.endswith("}")):
        raise ValueError("not a list")
    parts = split_top(body)
    if parts and not parts[0].startswith("{"):
        parts = [body]
    tuples = []
    for part in parts:
        values = {}
        for eq in split_top(part):
            if "=" not in eq:
                raise ValueError("not an equation: " + eq)
            left, right = eq.split("=", 1)
            values[left.strip()] = to_sympy(right)
        tuples.append(values)
    return tuples


def judge_system(case, result):
    import sympy
    equations, names = system_equations(case)
    try:
        got = engine_tuples(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    # A point in general position (no small integer coordinate, which could
    # lie on a line such as y = 0 of another tuple) for the free variables.
    point = dict(zip(names, [sympy.Rational(-37, 11), sympy.Rational(29, 13), sympy.Rational(-53, 17)]))
    numeric = []
    free_counts = []
    for t in got:
        if set(t) != {str(n) for n in names}:
            return "tuple %s does not name every variable" % t
        free = [n for n in names if sympy.simplify(t[str(n)] - n) == 0]
        free_counts.append(len(free))
        subs = {n: t[str(n)] for n in names}
        values = {n: sympy.simplify(subs[n].subs(point)) for n in names}
        for e in equations:
            residual = complex(sympy.N(e.subs(values), 30))
            # Decimal answers carry 10 digits.
            if abs(residual) > 1e-7:
                return "tuple %s leaves %s in %s" % (t, residual, e)
        numeric.append(tuple(complex(sympy.N(values[n], 30)) for n in names))
    want = sympy.solve(equations, names, dict=True)
    if not want and got and not any(free_counts):
        # SymPy's solve gives up on some quintics with an empty list: a lex
        # basis in shape position then counts the real solutions (the tuples
        # were checked above).
        basis = sympy.groebner(equations, *names, order="lex").exprs
        last = basis[-1] if basis else sympy.Integer(1)
        shaped = (len(basis) == len(names) and last.free_symbols <= {names[-1]} and
                  all(sympy.degree(g, names[i]) == 1 for i, g in enumerate(basis[:-1])))
        if shaped:
            real = sympy.Poly(last, names[-1]).sqf_part().count_roots()
            if real == len(got):
                return None
            return "%d tuples, %d real roots of %s" % (len(got), real, last)
    # The engine's tuples as values at the point (free variables at its
    # coordinates): a point of SymPy's lies on a tuple when the tuple's values,
    # its free variables taken from that point, give the point back.
    def on_tuple(vector, t):
        at = {n: c.real for n, c in zip(names, vector)}
        for n, c in zip(names, vector):
            try:
                v = complex(sympy.N(t[str(n)].subs(at, simultaneous=True), 30))
            except (TypeError, ValueError, ZeroDivisionError):
                return False
            if abs(v - c) > 1e-7 * max(1, abs(c)):
                return False
        return True
    # No tuple of the engine's lies on another (a repeat, or a point of a family).
    for i, t in enumerate(got):
        for j, u in enumerate(got):
            if i != j and free_counts[i] <= free_counts[j] and on_tuple(numeric[i], u):
                if free_counts[i] < free_counts[j] or i > j:
                    return "tuple %s lies on %s" % (t, u)
    # Every real solution of SymPy's, a family taken at the point, lies on a
    # tuple of the engine's. The engine may give more than SymPy: the Debian
    # SymPy (1.11) drops families and points of systems that leave a variable
    # free ({z^2+3z+2, xy-z, xy-z} gives it only z = -1), and the tuples were
    # each checked against the equations above.
    for w in want:
        values = {n: sympy.sympify(w.get(n, n)).subs(point) for n in names}
        vector = tuple(complex(sympy.N(values[n], 30)) for n in names)
        if any(abs(c.imag) > 1e-12 for c in vector):
            continue
        if not any(on_tuple(vector, t) for t in got):
            return "SymPy's solution %s is not among the engine's" % w
    return None


def shrink_system(case, fails):
    return case


# --- Inequalities -----------------------------------------------------------


def random_inequality(rng):
    zeros = [(planted_root(rng), rng.choice([1, 1, 2])) for _ in range(rng.randint(1, 3))]
    while sum(m for _, m in zeros) > 5:
        zeros.pop()
    poles = [(planted_root(rng), 1) for _ in range(rng.randint(0, 2))]
    while sum(m for _, m in zeros) + len(poles) > 5:
        poles.pop()
    return (zeros, poles, rng.choice(["<", ">", "\u2264", "\u2265"]))


def inequality_sides(case):
    import sympy
    zeros, poles, _ = case
    return factor_product(zeros), factor_product(poles) if poles else sympy.Integer(1)


def inequality_text(case):
    numerator, denominator = inequality_sides(case)
    op = case[2]
    if denominator == 1:
        return "solve(%s%s0,x)" % (engine_poly(numerator), op)
    return "solve((%s)/(%s)%s0,x)" % (engine_poly(numerator), engine_poly(denominator), op)


RELATION_TESTS = {"<": lambda a, b: a < b, ">": lambda a, b: a > b, "\u2264": lambda a, b: a <= b,
             "\u2265": lambda a, b: a >= b, "=": lambda a, b: a == b}


def top_level_parts(body):
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(body):
        if ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(body[start:i])
            start = i + 1
    parts.append(body[start:])
    return parts


def interval_tests(result):
    """The engine's answer as a list of (sides, relations), the sides SymPy
    values or None for x (raises on unreadable text)."""
    import re
    body = result.strip()
    if body == "No Solution":
        return []
    if not (body.startswith("{") and body.endswith("}")):
        raise ValueError("not a list")
    tests = []
    for part in top_level_parts(body[1:-1]):
        pieces = re.split("(\u2264|\u2265|<|>|=)", part)
        if len(pieces) not in (3, 5) or "x" not in [p.strip() for p in pieces[0::2]]:
            raise ValueError("not an interval: " + part)
        sides = [None if p.strip() == "x" else to_sympy(p) for p in pieces[0::2]]
        ops = pieces[1::2]
        tests.append((sides, ops))
    return tests


# The relations on mpmath's raw values, by the sign of their comparison.
RAW_RELATION_TESTS = {"<": lambda c: c < 0, ">": lambda c: c > 0, "\u2264": lambda c: c <= 0,
                      "\u2265": lambda c: c >= 0}


def interval_predicate_at_floats(tests):
    """holds(v) of interval_predicate for a float v, with every bound evaluated
    once to 30 digits: SymPy's comparison of a 30-digit Float with a bound
    decides by the same value, at the cost of an evaluation per point. None
    where a bound has no real value or a relation is an equation (SymPy's
    equality is structural)."""
    import sympy
    from mpmath.libmp import from_float, mpf_cmp
    raw = []
    for sides, ops in tests:
        if any(op not in RAW_RELATION_TESTS for op in ops):
            return None
        values = []
        for side in sides:
            if side is None:
                values.append(None)
                continue
            value = sympy.N(side, 30)
            if not isinstance(value, sympy.Float):
                return None
            values.append(value._mpf_)
        raw.append((values, [RAW_RELATION_TESTS[op] for op in ops]))

    def holds(v):
        x = from_float(v)
        for values, tests_ in raw:
            values = [x if s is None else s for s in values]
            if all(test(mpf_cmp(values[i], values[i + 1])) for i, test in enumerate(tests_)):
                return True
        return False
    return holds


def interval_predicate(result, tests=None):
    """The engine's answer as a test of a value of x (raises on unreadable text)."""
    if tests is None:
        tests = interval_tests(result)

    def holds(v):
        for sides, ops in tests:
            values = [v if s is None else s for s in sides]
            if all(RELATION_TESTS[op](values[i], values[i + 1]) for i, op in enumerate(ops)):
                return True
        return False
    return holds


def judge_inequality(case, result):
    import sympy
    x = sympy.Symbol("x")
    numerator, denominator = inequality_sides(case)
    try:
        holds = interval_predicate(result)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    zeros, poles, op = case
    critical = sorted({sympy.Rational(p, q) for (p, q), _ in zeros + poles})
    points = set(critical) | {sympy.Integer(100), sympy.Integer(-100)}
    for c in critical:
        points |= {c + sympy.Rational(1, 1000), c - sympy.Rational(1, 1000)}
    for a, b in zip(critical, critical[1:]):
        points.add((a + b) / 2)
    for v in sorted(points):
        d = denominator.subs(x, v)
        truth = d != 0 and RELATION_TESTS[op](numerator.subs(x, v) / d, 0)
        if holds(v) != bool(truth):
            return "at x=%s the inequality is %s, the answer says %s" % (v, truth, not truth)
    return None


def shrink_inequality(case, fails):
    zeros, poles, op = case
    for i in range(len(zeros)):
        if len(zeros) > 1 and fails((zeros[:i] + zeros[i + 1:], poles, op)):
            return shrink_inequality((zeros[:i] + zeros[i + 1:], poles, op), fails)
    for i in range(len(poles)):
        if fails((zeros, poles[:i] + poles[i + 1:], op)):
            return shrink_inequality((zeros, poles[:i] + poles[i + 1:], op), fails)
    return case


# --- Periodic inequalities ----------------------------------------------------


def random_periodic(rng):
    return (rng.choice(["sin", "cos", "tan"]), rng.randint(1, 3), rng.choice(["-1", "-1/2", "0", "1/2", "1", "2"]),
            rng.choice(["<", ">", "\u2264", "\u2265"]))


def periodic_text(case):
    f, k, c, op = case
    return "solve(%s(%d*x)%s%s,x)" % (f, k, op, c)


def judge_periodic(case, result):
    """The answer, with its integer constant running over -12..12, against the
    truth of the relation at random points and at the zeros of f - c."""
    import math
    import random
    import zlib
    import sympy
    f, k, c, op = case
    fn = {"sin": math.sin, "cos": math.cos, "tan": math.tan}[f]
    cv = float(sympy.Rational(c))
    if result.startswith("ERROR") or result == "Undefined":
        return "engine answered " + result
    for name in ("sin", "cos", "tan"):
        result = result.replace(name + "\\xED\\xFC(", "a" + name + "(")
    try:
        tests = [interval_tests(result.replace("constn(1)", "(%d)" % n)) for n in range(-12, 13)]
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    variants = [interval_predicate(result, t) for t in tests]
    at_floats = [interval_predicate_at_floats(t) for t in tests]
    if any(h is None for h in at_floats):
        at_floats = [lambda v, h=h: h(sympy.Float(v, 30)) for h in variants]
    rng = random.Random(zlib.crc32(periodic_text(case).encode()))
    points = [rng.uniform(-15, 15) for _ in range(60)]
    try:
        return periodic_points_judged(f, k, c, op, fn, cv, points, at_floats, variants)
    except TypeError as error:  # a bound without a real value: SymPy cannot order it
        return "answer not comparable on the real line (%s)" % error


def periodic_points_judged(f, k, c, op, fn, cv, points, at_floats, variants):
    import math
    import sympy
    for v in points:
        value = fn(k * v)
        if f == "tan" and abs(math.cos(k * v)) < 1e-6:
            continue
        if abs(value - cv) < 1e-6:
            continue
        truth = RELATION_TESTS[op](value, cv)
        got = any(h(v) for h in at_floats)
        if got != truth:
            return "at x=%r the inequality is %s, the answer says %s" % (v, truth, got)
    # The points where sin or cos equals c exactly: included just for <= and >=.
    if f != "tan" and abs(cv) <= 1:
        c_exact = sympy.Rational(c)
        base = sympy.asin(c_exact) if f == "sin" else sympy.acos(c_exact)
        other = sympy.pi - base if f == "sin" else -base
        for m in range(-2, 3):
            for b in (base, other):
                v = (b + 2 * sympy.pi * m) / k
                truth = op in ("\u2264", "\u2265")
                got = any(h(v) for h in variants)
                if got != truth:
                    return "at x=%s (f = c) the inequality is %s, the answer says %s" % (v, truth, got)
    return None


def shrink_periodic(case, fails):
    return case


# --- Numeric roots ----------------------------------------------------------


def random_numeric_poly(rng):
    import sympy
    x = sympy.Symbol("x")
    while True:
        n = rng.randint(5, 12)
        coefficients = [rng.randint(1, 5)] + [rng.randint(-6, 6) for _ in range(n)]
        if coefficients[-1] == 0:
            continue
        p = sum(c * x ** (n - i) for i, c in enumerate(coefficients))
        _, factors = sympy.factor_list(p)
        if len(factors) == 1 and factors[0][1] == 1 and sympy.degree(factors[0][0], x) == n:
            return coefficients


def numeric_poly(case):
    import sympy
    x = sympy.Symbol("x")
    n = len(case) - 1
    return sympy.expand(sum(c * x ** (n - i) for i, c in enumerate(case)))


def numeric_text(case):
    return "solve(%s=0,x)" % engine_poly(numeric_poly(case))


def judge_numeric(case, result):
    import sympy
    x = sympy.Symbol("x")
    p = numeric_poly(case)
    try:
        got = [complex(sympy.N(v, 30)) for v in engine_values(result)]
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    want = [float(r) for r in sympy.Poly(p, x).real_roots()]
    want = sorted(set(round(w, 12) for w in want))
    if any(abs(v.imag) > 1e-12 for v in got):
        return "non-real solution in %s" % result
    values = sorted(v.real for v in got)
    # The printed roots carry ten digits: agreement and residual are judged
    # relative to the root's size and to the slope there.
    if len(values) != len(want) or any(abs(v - w) > 1e-9 * max(1, abs(w)) for v, w in zip(values, want)):
        return "roots %s, SymPy's %s" % (values, want)
    dp = sympy.diff(p, x)
    for v in values:
        r = abs(float(p.subs(x, sympy.Float(v, 30))))
        slope = abs(float(dp.subs(x, sympy.Float(v, 30))))
        if r > 1e-9 * max(1, slope * max(1, abs(v))):
            return "residual %s at %s" % (r, v)
    return None


def shrink_numeric(case, fails):
    return case


# --- Iterative numeric solving ----------------------------------------------

# solve(f=0,x,0,-20,20) for f = a·cos(x) - b·x - c or exp(x) - b·x - c: every
# root lies within the bounds; SymPy's mpmath finds them from a sign scan.
ITERATIVE_LOW, ITERATIVE_HIGH = -20, 20


def iterative_function(case):
    import mpmath
    kind, a, b, c = case
    if kind == "cos":
        return lambda t: a * mpmath.cos(t) - b * t - c
    return lambda t: mpmath.exp(t) - b * t - c


def iterative_roots(case):
    import mpmath
    mpmath.mp.dps = 30
    f = iterative_function(case)
    n = 8000
    grid = [mpmath.mpf(ITERATIVE_LOW) + (ITERATIVE_HIGH - ITERATIVE_LOW) * mpmath.mpf(i) / n for i in range(n + 1)]
    values = [f(t) for t in grid]
    roots, touching = [], False
    for i in range(n):
        if values[i] == 0:
            roots.append(grid[i])
        elif values[i] * values[i + 1] < 0:
            roots.append(mpmath.findroot(f, (grid[i], grid[i + 1]), solver="anderson"))
        elif 0 < i and abs(values[i]) < 1e-3 and abs(values[i]) <= abs(values[i - 1]) and \
                abs(values[i]) <= abs(values[i + 1]):
            touching = True  # a double root: no fixed digits to compare
    return [float(r) for r in roots], touching


def random_iterative(rng):
    while True:
        kind = rng.choice(["cos", "cos", "exp"])
        case = (kind, rng.randint(1, 5), rng.choice([-3, -2, -1, 1, 2, 3]), rng.randint(-4, 4))
        roots, touching = iterative_roots(case)
        if not touching and len(roots) <= 10:
            return case


def iterative_text(case):
    kind, a, b, c = case
    f = "%d*cos(x)" % a if kind == "cos" else "exp(x)"
    return "solve(%s=%d*x+%d,x,0,%d,%d)" % (f, b, c, ITERATIVE_LOW, ITERATIVE_HIGH)


def judge_iterative(case, result):
    import mpmath
    want, _ = iterative_roots(case)
    if not want:
        # The solver finds nothing: the equation comes back or No Solution.
        return None if result.strip() == "No Solution" or "=0}" in result else "roots %s where none" % result
    try:
        got = sorted(float(v) for v in engine_values(result))
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    if len(got) != len(want) or any(abs(v - w) > 1e-9 * max(1, abs(w)) for v, w in zip(got, sorted(want))):
        return "roots %s, SymPy's %s" % (got, sorted(want))
    f = iterative_function(case)
    for v in got:
        slope = abs(mpmath.diff(f, v))
        if abs(f(mpmath.mpf(v))) > 1e-9 * max(1, slope * max(1, abs(v))):
            return "residual %s at %s" % (f(v), v)
    return None


def shrink_iterative(case, fails):
    return case


# --- Driver loop ------------------------------------------------------------


# --- Factor -----------------------------------------------------------------


def random_factor_case(rng):
    names = NAMES[:rng.randint(1, 2)]
    factors = []
    for _ in range(rng.randint(1, 4)):
        while True:
            terms = random_poly(rng, names, rng.choice([1, 1, 2]))
            if to_sympy(poly_text(terms)).free_symbols:
                break
        factors.append((terms, rng.choice([1, 1, 1, 2, 2, 3])))
    content = rng.choice([1, 1, 2, 3, 6, 10]) * rng.choice([1, -1])
    return (content, factors)


def factor_input(case):
    content, factors = case
    parts = [str(content)] + ["(%s)^%d" % (poly_text(terms), k) for terms, k in factors]
    return "expand(" + "*".join(parts) + ")"


def factor_text(case):
    return "factor(" + factor_input(case) + ")"


def primitive_key(expr, symbols):
    """The primitive part of a polynomial with a positive leading coefficient, as text."""
    import sympy
    poly = sympy.Poly(expr, *symbols)
    _, primitive = poly.primitive()
    if primitive.LC() < 0:
        primitive = -primitive
    return str(primitive.as_expr())


def judge_factor(case, result):
    import sympy
    from sympy.parsing.sympy_parser import parse_expr
    if result.startswith("ERROR") or result in ("Undefined", "No Solution"):
        return "engine answered " + result
    symbols = [sympy.Symbol(n) for n in NAMES]
    text = result.replace("\u00b7", "*").replace("^", "**")
    try:
        got = parse_expr(text, local_dict={n: sympy.Symbol(n) for n in NAMES}, evaluate=False)
    except Exception as error:  # noqa: BLE001 - any unreadable result fails the case
        return "unreadable result %r (%s)" % (result, error)
    want = sympy.expand(to_sympy(factor_input(case)[len("expand("):-1]))
    if sympy.expand(got.doit() - want) != 0:
        return "does not expand to the input %s" % want
    # The factors as printed: numbers apart, each other base with its exponent.
    stack, found = [got], {}
    while stack:
        t = stack.pop()
        if isinstance(t, sympy.Mul):
            stack.extend(t.args)
            continue
        base, k = (t.args[0], t.args[1]) if isinstance(t, sympy.Pow) else (t, 1)
        base = base.doit()
        if not base.free_symbols:
            continue
        k = sympy.sympify(k)
        if not k.is_Integer:
            return "factor %s has exponent %s" % (base, k)
        _, parts = sympy.factor_list(base)
        if len(parts) != 1 or parts[0][1] != 1:
            return "factor %s is not irreducible" % base
        key = primitive_key(base, symbols)
        found[key] = found.get(key, 0) + int(k)
    _, parts = sympy.factor_list(want)
    expected = {}
    for base, k in parts:
        if base.free_symbols:
            key = primitive_key(base, symbols)
            expected[key] = expected.get(key, 0) + k
    if found != expected:
        return "factors %s, SymPy's %s" % (sorted(found.items()), sorted(expected.items()))
    return None


def shrink_factor(case, fails):
    content, factors = case
    candidates = []
    for i in range(len(factors)):
        if len(factors) > 1:
            candidates.append((content, factors[:i] + factors[i + 1:]))
        terms, k = factors[i]
        if k > 1:
            candidates.append((content, factors[:i] + [(terms, k - 1)] + factors[i + 1:]))
    if content != 1:
        candidates.append((1, factors))
    for candidate in candidates:
        if fails(candidate):
            return shrink_factor(candidate, fails)
    return case


FAMILIES = {
    "expand": (random_product, product_text, judge_expand, shrink_expand),
    "logic": (random_logic, condition_text, judge_logic, shrink_logic),
    "gcd": (random_gcd, gcd_text, judge_gcd, shrink_gcd),
    "combine": (random_fractions, fractions_text, judge_combine, shrink_combine),
    "factor": (random_factor_case, factor_text, judge_factor, shrink_factor),
    "partfrac": (random_partfrac, partfrac_text, judge_partfrac, shrink_partfrac),
    "rfactor": (random_quadratics, quadratics_text, judge_rfactor, shrink_rfactor),
    "solve": (random_solve, solve_text, judge_solve, shrink_solve),
    "simplify": (random_simplify, simplify_text, judge_simplify, shrink_simplify),
    "systems": (random_system, system_text, judge_system, shrink_system),
    "inequality": (random_inequality, inequality_text, judge_inequality, shrink_inequality),
    "numeric": (random_numeric_poly, numeric_text, judge_numeric, shrink_numeric),
    "iterative": (random_iterative, iterative_text, judge_iterative, shrink_iterative),
    "periodic": (random_periodic, periodic_text, judge_periodic, shrink_periodic),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="the cas_eval program")
    parser.add_argument("--family", choices=sorted(FAMILIES), required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--batch", type=int, default=50)
    parser.add_argument("--append", help="table to append shrunk failing cases to")
    args = parser.parse_args()
    generate, text_of, judge, shrink = FAMILIES[args.family]
    rng = random.Random(args.seed)
    driver = Driver(args.driver)
    cases = [generate(rng) for _ in range(args.count)]
    failures = []
    for start in range(0, len(cases), args.batch):
        chunk = cases[start:start + args.batch]
        for case, result in zip(chunk, driver.run([text_of(c) for c in chunk])):
            why = judge(case, result)
            if why:
                failures.append((case, result, why))
    rows = []
    for case, result, why in failures:
        def fails(candidate):
            return judge(candidate, driver.run([text_of(candidate)])[0]) is not None
        small = shrink(case, fails)
        small_result = driver.run([text_of(small)])[0]
        print("FAIL %s\n  -> %s (%s)\n  shrunk: %s -> %s" % (text_of(case), result, why, text_of(small),
                                                             small_result))
        rows.append("\t%s\t%s" % (text_of(small), "(expected value: see casdiff)"))
    print("%s: %d cases, seed %d, %d failed" % (args.family, len(cases), args.seed, len(failures)))
    if args.append and rows:
        with open(args.append, "a", encoding="utf-8") as table:
            table.write("# Found by tools/casdiff (%s, seed %d); fill in the expected result.\n" %
                        (args.family, args.seed))
            for row in rows:
                table.write(row + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
