"""Committed caches of SymPy reference values that depend only on a generated
case (a limit, an inverse transform of the random input): SymPy takes seconds
for some of them, and the cases of a fixed seed are the same on every run.

One JSON file per family beside the scripts, keyed by the case's input text,
each value SymPy's srepr of its answer (or, for plain data, the data). The
scripts read the file; a key not in it is computed as before (a miss costs
only time). With --refresh-cache a script computes every value afresh and
writes the file again, holding exactly the keys of that run. The values are
SymPy's at the time of the refresh: refresh after upgrading SymPy."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class RefCache:
    def __init__(self, name, refresh=False, encode=None, decode=None):
        self.path = os.path.join(HERE, name)
        self.refresh = refresh
        self.encode = encode or to_srepr
        self.decode = decode or from_srepr
        self.values = {}
        self.memo = {}
        if not refresh and os.path.exists(self.path):
            with open(self.path, encoding="utf-8") as f:
                self.values = json.load(f)
        self.fresh = {}

    def get(self, key, compute, keep=None):
        """The value for key: from the run's memo, from the file, or compute().
        A computed value for which keep(value) is false (an answer cut short by a
        time limit) is not written to the file."""
        if key in self.memo:
            return self.memo[key]
        text = None if self.refresh else self.values.get(key)
        if text is not None:
            value = self.decode(text)
        else:
            value = compute()
        self.memo[key] = value
        if self.refresh and (keep is None or keep(value)):
            self.fresh[key] = self.encode(value)
        return value

    def save(self):
        if not self.refresh:
            return
        write(self.path, self.fresh)


def write(path, values):
    """One key and its value a line, sorted, so that a refresh shows as a small diff."""
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join("%s: %s" % (json.dumps(key), json.dumps(values[key]))
                                    for key in sorted(values)) + "\n}\n")
    os.replace(path + ".tmp", path)


def to_srepr(value):
    import sympy
    return value if isinstance(value, str) and value == "Undefined" else "S:" + sympy.srepr(value)


SYMPY_NAMES = {}


def from_srepr(text):
    if not text.startswith("S:"):
        return text
    if not SYMPY_NAMES:
        exec("from sympy import *", SYMPY_NAMES)  # noqa: S102 - the committed file is ours
    return eval(text[2:], SYMPY_NAMES)  # noqa: S307
