#!/usr/bin/env python3
"""Translates the decimal routines' code image to C++ ahead of time.

Reads the committed image (numtext/bcd_image_data.cpp) and the routine entry
table (numtext/decimal_handheld.cpp) and writes numtext/bcd_image_host.cpp:
one function, ShRunHostCode, holding every basic block reachable from the
entries as straight-line C++ over local copies of the registers, with static
branches as gotos and computed ones (returns, register jumps) through one
switch over the known block starts.

The translation keeps the interpreter's rules exactly: each block charges its
instruction count up front, and a block that checks the budget (see
plan_budget) and finds less than its longest run to the next check hands the
run to the interpreter at its first instruction, which then stops at the very
instruction where the budget runs out; so does a block whose stack accesses
would leave the stack (see plan_stack); a fault of a load or
store stops the run with the interpreter's PC, count and fault record; a
target that is no known block start, an instruction the translation does not
cover, a delayed branch in a delay slot and a fetch outside the image all hand
the run to the interpreter at that point, so they behave as they always did.

With --check it writes nothing and fails when the committed file differs from
a fresh translation.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
IMAGE_SRC = ROOT / "numtext" / "bcd_image_data.cpp"
ENTRY_SRC = ROOT / "numtext" / "decimal_handheld.cpp"
OUT = ROOT / "numtext" / "bcd_image_host.cpp"

BASE = 0xA0010000
STOP_PC = 4


def read_image():
    text = IMAGE_SRC.read_text()
    body = text[text.index("kBcdCodeImage[] = {"):]
    body = body[:body.index("};")]
    return bytes(int(h, 16) for h in re.findall(r"0x([0-9a-fA-F]{2})", body))


def read_entries():
    text = ENTRY_SRC.read_text()
    body = text[text.index("kBcdRoutineEntries[kBcdOpsSlots] = {"):]
    body = body[:body.index("};")]
    body = re.sub(r"//[^\n]*", "", body)
    return [int(h, 16) for h in re.findall(r"0x([0-9a-fA-F]{8})", body)]


def sext(v, bits):
    return v - (1 << bits) if v & (1 << (bits - 1)) else v


def u32(v):
    return f"0x{v & 0xFFFFFFFF:08X}u"


class Image:
    def __init__(self, data):
        self.data = data

    def inside(self, addr, size):
        off = addr - BASE
        return 0 <= off and off + size <= len(self.data)

    def word(self, addr):
        off = addr - BASE
        return (self.data[off] << 8) | self.data[off + 1]

    def long(self, addr):
        off = addr - BASE
        return int.from_bytes(self.data[off:off + 4], "big")


# Kinds of instruction, for the block walk.
PLAIN, COND, COND_DELAYED, DELAYED, UNSUPPORTED = range(5)


class Insn:
    """One decoded instruction: its C++ (over the locals of ShRunHostCode),
    whether it may fault through a memory accessor, and how it moves PC."""

    def __init__(self, pc, word, code="", kind=PLAIN, memory=False, writes=(), target=None,
                 literal=None, name=""):
        self.pc = pc
        self.word = word
        self.code = code
        self.kind = kind
        self.memory = memory
        self.writes = writes
        self.target = target    # static target of a branch
        self.literal = literal  # (register, value) of a literal load
        self.name = name
        self.call = False
        self.dynamic = None     # C++ expression of a computed target
        self.ret = False


def decode(img, pc):
    """Decodes the instruction at pc into an Insn (UNSUPPORTED for anything
    the translation leaves to the interpreter)."""
    w = img.word(pc)
    g, n, m, lo = w >> 12, (w >> 8) & 15, (w >> 4) & 15, w & 15
    d8, d4 = w & 0xFF, w & 15
    rn, rm = f"r{n}", f"r{m}"
    I = lambda code, **kw: Insn(pc, w, code, **kw)
    bad = Insn(pc, w, kind=UNSUPPORTED)
    skip = I("", name="skip")

    def load(fn, addr, base, dest, size, wb=None):
        # A load; the value is set after any post-increment, as the handler does.
        conv = {1: "Sext8", 2: "Sext16", 4: ""}[size]
        call = f"{fn}({addr}, {base}, {u32(pc)}, f)"
        val = f"{conv}({call})" if conv else call
        if wb is None:
            return I(f"{dest} = {val};", memory=True, writes=(dest,))
        return I(f"{{ const uint32_t v = {val}; {wb} {dest} = v; }}", memory=True,
                 writes=(dest, wb.split()[0]))

    def store(fn, addr, value, base):
        return I(f"{fn}({addr}, {value}, {base}, {u32(pc)}, f);", memory=True)

    if g == 0:
        if lo == 2:
            if m == 0:
                return I(f"{rn} = (sr & ~kShSrT) | (t ? kShSrT : 0);", writes=(rn,))
            if m == 1:
                return I(f"{rn} = gbr;", writes=(rn,))
            return bad
        if lo == 3:
            if m in (0, 2):
                ins = I("", kind=DELAYED)
                ins.dynamic = f"{u32(pc + 4)} + {rn}"
                ins.call = m == 0
                return ins
            return skip
        if 4 <= lo <= 7:
            k = w & 3
            if k == 0:
                return store("WriteByte", f"r0 + {rn}", rm, n)
            if k == 1:
                return store("WriteW", f"r0 + {rn}", rm, n)
            if k == 2:
                return store("StoreL", f"r0 + {rn}", rm, n)
            return I(f"macl = {rn} * {rm};")
        if 8 <= lo <= 11:
            key = (lo - 8) * 16 + m
            table = {
                0: "t = false;", 1: "t = true;", 2: "mach = macl = 0;",
                4: "sr &= ~kShSrS;", 5: "sr |= kShSrS;",
                16 + 1: "sr &= ~(kShSrQ | kShSrM); t = false;",
                16 + 2: f"{rn} = t ? 1 : 0;",
                32 + 0: f"{rn} = mach;", 32 + 1: f"{rn} = macl;", 32 + 2: f"{rn} = pr;",
            }
            if key == 48:
                ins = I("", kind=DELAYED)
                ins.ret = True
                return ins
            if key in table:
                writes = (rn,) if key in (18, 32, 33, 34) else ()
                return I(table[key], writes=writes)
            return skip
        if lo >= 12:
            k = w & 3
            if k == 0:
                return load("ReadByte", f"r0 + {rm}", m, rn, 1)
            if k == 1:
                return load("ReadW", f"r0 + {rm}", m, rn, 2)
            if k == 2:
                return load("LoadL", f"r0 + {rm}", m, rn, 4)
            return I(f"MacL(r{n}, r{m}, {n}, {m}, mach, macl, sr, {u32(pc)}, f);", memory=True,
                     writes=(rn, rm))
        return skip
    if g == 1:
        return store("StoreL", f"{rn} + {d4 * 4}u", rm, n)
    if g == 2:
        if lo == 0:
            return store("WriteB", rn, rm, n)
        if lo == 1:
            return store("WriteW", rn, rm, n)
        if lo == 2:
            return store("StoreL", rn, rm, n)
        if lo == 3:
            return skip
        if lo in (4, 5, 6):
            size = {4: 1, 5: 2, 6: 4}[lo]
            fn = {4: "WriteB", 5: "WriteW", 6: "StoreL"}[lo]
            return I(f"{fn}({rn} - {size}, {rm}, {n}, {u32(pc)}, f); {rn} -= {size};", memory=True,
                     writes=(rn,))
        code = {
            7: f"{{ const bool q = ({rn} >> 31) != 0, mm = ({rm} >> 31) != 0; "
               f"sr = (sr & ~(kShSrQ | kShSrM)) | (q ? kShSrQ : 0) | (mm ? kShSrM : 0); t = q != mm; }}",
            8: f"t = ({rn} & {rm}) == 0;",
            9: f"{rn} &= {rm};", 10: f"{rn} ^= {rm};", 11: f"{rn} |= {rm};",
            12: f"t = CmpStr({rn}, {rm});",
            13: f"{rn} = ({rm} << 16) | ({rn} >> 16);",
            14: f"macl = ({rn} & 0xFFFF) * ({rm} & 0xFFFF);",
            15: f"macl = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>({rn})) * "
                f"static_cast<int32_t>(static_cast<int16_t>({rm})));",
        }[lo]
        return I(code, writes=(rn,) if lo in (9, 10, 11, 13) else ())
    if g == 3:
        code = {
            0: f"t = {rn} == {rm};", 1: "", 2: f"t = {rn} >= {rm};",
            3: f"t = static_cast<int32_t>({rn}) >= static_cast<int32_t>({rm});",
            4: f"Div1({rn}, {rm}, sr, t);",
            5: f"{{ const uint64_t p = uint64_t{{{rn}}} * {rm}; mach = static_cast<uint32_t>(p >> 32); "
               f"macl = static_cast<uint32_t>(p); }}",
            6: f"t = {rn} > {rm};",
            7: f"t = static_cast<int32_t>({rn}) > static_cast<int32_t>({rm});",
            8: f"{rn} -= {rm};", 9: "",
            10: f"{{ const uint32_t a = {rn}, d = a - {rm}, r = d - (t ? 1 : 0); {rn} = r; t = a < d || d < r; }}",
            11: f"{{ const uint32_t a = {rn}, b = {rm}, r = a - b; {rn} = r; t = ((a ^ b) & (a ^ r)) >> 31; }}",
            12: f"{rn} += {rm};",
            13: f"{{ const uint64_t p = static_cast<uint64_t>(int64_t{{static_cast<int32_t>({rn})}} * "
                f"static_cast<int32_t>({rm})); mach = static_cast<uint32_t>(p >> 32); macl = static_cast<uint32_t>(p); }}",
            14: f"{{ const uint32_t a = {rn}, s = a + {rm}, r = s + (t ? 1 : 0); {rn} = r; t = a > s || s > r; }}",
            15: f"{{ const uint32_t a = {rn}, b = {rm}, r = a + b; {rn} = r; t = (~(a ^ b) & (a ^ r)) >> 31; }}",
        }[lo]
        return I(code, writes=(rn,) if lo in (4, 8, 10, 11, 12, 14, 15) else ())
    if g == 4:
        if lo < 12:
            key = (lo, m)
            table = {
                (0, 0): f"t = ({rn} >> 31) != 0; {rn} <<= 1;",
                (0, 1): f"{rn} -= 1; t = {rn} == 0;",
                (0, 2): f"t = ({rn} >> 31) != 0; {rn} <<= 1;",
                (1, 0): f"t = ({rn} & 1) != 0; {rn} >>= 1;",
                (1, 1): f"t = static_cast<int32_t>({rn}) >= 0;",
                (1, 2): f"t = ({rn} & 1) != 0; {rn} = static_cast<uint32_t>(static_cast<int32_t>({rn}) >> 1);",
                (4, 0): f"t = ({rn} >> 31) != 0; {rn} = ({rn} << 1) | ({rn} >> 31);",
                (4, 2): f"{{ const uint32_t a = {rn}; {rn} = (a << 1) | (t ? 1 : 0); t = (a >> 31) != 0; }}",
                (5, 0): f"t = ({rn} & 1) != 0; {rn} = ({rn} >> 1) | ({rn} << 31);",
                (5, 1): f"t = static_cast<int32_t>({rn}) > 0;",
                (5, 2): f"{{ const uint32_t a = {rn}; {rn} = (a >> 1) | (t ? 0x80000000u : 0); t = (a & 1) != 0; }}",
                (8, 0): f"{rn} <<= 2;", (8, 1): f"{rn} <<= 8;", (8, 2): f"{rn} <<= 16;",
                (9, 0): f"{rn} >>= 2;", (9, 1): f"{rn} >>= 8;", (9, 2): f"{rn} >>= 16;",
                (10, 0): f"mach = {rn};", (10, 1): f"macl = {rn};", (10, 2): f"pr = {rn};",
            }
            if key in table:
                writes = (rn,) if lo in (0, 4, 8, 9) or key in ((1, 0), (1, 2), (5, 0), (5, 2)) else ()
                return I(table[key], writes=writes)
            pushes = {(2, 0): "mach", (2, 1): "macl", (2, 2): "pr", (3, 1): "gbr"}
            pops = {(6, 0): "mach", (6, 1): "macl", (6, 2): "pr", (7, 1): "gbr"}
            if key in pushes:
                return I(f"{rn} -= 4; StoreL({rn}, {pushes[key]}, {n}, {u32(pc)}, f);", memory=True,
                         writes=(rn,))
            if key in pops:
                return I(f"{{ const uint32_t v = LoadL({rn}, {n}, {u32(pc)}, f); {rn} += 4; {pops[key]} = v; }}",
                         memory=True, writes=(rn,))
            if key == (11, 0) or key == (11, 2):
                ins = I("", kind=DELAYED)
                ins.dynamic = rn
                ins.call = m == 0
                return ins
            # TAS.B, system and banked registers, unassigned forms.
            return bad
        if lo == 12:
            return I(f"{rn} = Shad({rn}, {rm});", writes=(rn,))
        if lo == 13:
            return I(f"{rn} = Shld({rn}, {rm});", writes=(rn,))
        if lo == 14:
            if m == 1:
                return I(f"gbr = {rn};")
            return bad
        return bad  # MAC.W
    if g == 5:
        return load("LoadL", f"{rm} + {d4 * 4}u", m, rn, 4)
    if g == 6:
        if lo in (0, 1, 2):
            fn, size = {0: ("ReadB", 1), 1: ("ReadW", 2), 2: ("LoadL", 4)}[lo]
            return load(fn, rm, m, rn, size)
        if lo in (4, 5, 6):
            fn, size = {4: ("ReadB", 1), 5: ("ReadW", 2), 6: ("LoadL", 4)}[lo]
            wb = f"{rm} += {size};" if n != m else ""
            if wb:
                return load(fn, rm, m, rn, size, wb)
            return load(fn, rm, m, rn, size)
        code = {
            3: f"{rn} = {rm};", 7: f"{rn} = ~{rm};",
            8: f"{rn} = ({rm} & 0xFFFF0000u) | (({rm} & 0xFF) << 8) | (({rm} >> 8) & 0xFF);",
            9: f"{rn} = ({rm} >> 16) | ({rm} << 16);",
            10: f"{{ const uint32_t g = 0u - {rm}, r = g - (t ? 1 : 0); {rn} = r; t = g != 0 || g < r; }}",
            11: f"{rn} = 0u - {rm};",
            12: f"{rn} = {rm} & 0xFF;", 13: f"{rn} = {rm} & 0xFFFF;",
            14: f"{rn} = Sext8({rm});", 15: f"{rn} = Sext16({rm});",
        }[lo]
        return I(code, writes=(rn,))
    if g == 7:
        return I(f"{rn} += {u32(sext(d8, 8))};", writes=(rn,))
    if g == 8:
        if n == 0:
            return store("WriteB", f"{rm} + {d4}u", "r0", m)
        if n == 1:
            return store("WriteW", f"{rm} + {d4 * 2}u", "r0", m)
        if n == 4:
            return load("ReadB", f"{rm} + {d4}u", m, "r0", 1)
        if n == 5:
            return load("ReadW", f"{rm} + {d4 * 2}u", m, "r0", 2)
        if n == 8:
            return I(f"t = r0 == {u32(sext(d8, 8))};")
        if n in (9, 11, 13, 15):
            target = pc + 4 + sext(d8, 8) * 2
            ins = I("", kind=COND if n in (9, 11) else COND_DELAYED, target=target)
            ins.name = "t" if n in (9, 13) else "!t"
            return ins
        return skip
    if g == 9:
        addr = pc + 4 + d8 * 2
        if not img.inside(addr, 2):
            return bad
        return I(f"{rn} = {u32(sext(img.word(addr), 16))};", writes=(rn,))
    if g in (10, 11):
        ins = I("", kind=DELAYED, target=pc + 4 + sext(w & 0xFFF, 12) * 2)
        ins.call = g == 11
        return ins
    if g == 12:
        if n == 7:
            return I(f"r0 = {u32((pc & ~3) + 4 + d8 * 4)};", writes=("r0",))
        if n == 8:
            return I(f"t = (r0 & {d8}u) == 0;")
        if n == 9:
            return I(f"r0 &= {d8}u;", writes=("r0",))
        if n == 10:
            return I(f"r0 ^= {d8}u;", writes=("r0",))
        if n == 11:
            return I(f"r0 |= {d8}u;", writes=("r0",))
        if n == 3:
            return skip
        return bad  # GBR-relative loads, stores and byte operations
    if g == 13:
        addr = (pc & ~3) + 4 + d8 * 4
        if not img.inside(addr, 4):
            return bad
        value = img.long(addr)
        ins = I(f"{rn} = {u32(value)};", writes=(rn,))
        ins.literal = (rn, value)
        return ins
    if g == 14:
        return I(f"{rn} = {u32(sext(d8, 8))};", writes=(rn,))
    return skip


class Translator:
    def __init__(self, img, entries):
        self.img = img
        self.entries = entries
        self.labels = set()
        self.blocks = {}
        self.roots = set()

    def fetchable(self, pc):
        return pc % 2 == 0 and self.img.inside(pc, 2)

    def walk(self, start):
        """The instructions of the block at start, the addresses it may go to
        next, and whether the block hands over to the interpreter at its end."""
        insns = []
        nexts = []
        consts = {}
        pc = start
        while True:
            if not self.fetchable(pc):
                return insns, nexts, ("bail", pc)
            ins = decode(self.img, pc)
            if ins.kind == UNSUPPORTED:
                return insns, nexts, ("bail", pc)
            if ins.kind in (DELAYED, COND_DELAYED):
                slot_pc = pc + 2
                if not self.fetchable(slot_pc):
                    return insns, nexts, ("bail", pc)
                slot = decode(self.img, slot_pc)
                if slot.kind != PLAIN:
                    return insns, nexts, ("bail", pc)
                if ins.dynamic == f"r{(ins.word >> 8) & 15}" and ins.dynamic in consts:
                    ins.target = consts[ins.dynamic]
                    ins.dynamic = None
                insns += [ins, slot]
                if ins.target is not None:
                    nexts.append(ins.target)
                if ins.call:
                    nexts.append(pc + 4)
                if ins.kind == COND_DELAYED:
                    nexts.append(pc + 4)
                return insns, nexts, None
            if ins.kind == COND:
                insns.append(ins)
                nexts += [ins.target, pc + 2]
                return insns, nexts, None
            insns.append(ins)
            for r in ins.writes:
                consts.pop(r, None)
            if ins.literal:
                consts[ins.literal[0]] = ins.literal[1]
            pc += 2
            if pc in self.labels:
                nexts.append(pc)
                return insns, nexts, ("fall", pc)

    def discover(self):
        # Block starts grow while walking: a start found later may split a
        # block walked earlier, so walk until nothing changes.
        self.labels = {e for e in self.entries if self.fetchable(e)}
        while True:
            found = set(self.labels)
            for start in sorted(self.labels):
                _, nexts, _ = self.walk(start)
                for t in nexts:
                    if self.fetchable(t) and t != STOP_PC:
                        found.add(t)
            if found == self.labels:
                break
            self.labels = found
        for start in sorted(self.labels):
            self.blocks[start] = self.walk(start)

    def plan_budget(self):
        """Which blocks check the budget. A block entered only by forward
        static branches from other blocks checks nothing; every other block
        (an entry, a call's target or return address, a loop's head, a
        target of the dispatch switch) checks the longest run of instructions
        to the next block that checks, so that no block between can run past
        the budget. A check that fails hands the run to the interpreter at
        that block, which stops at the very instruction the budget allows."""
        heads = {e for e in self.entries if e in self.labels}
        for start, (insns, nexts, _) in self.blocks.items():
            for ins in insns:
                if ins.call:
                    heads.add(ins.pc + 4)
                    if ins.target is not None:
                        heads.add(ins.target)
            for t in nexts:
                if t <= start:
                    heads.add(t)
        self.heads = heads
        self.longest = {}

        def longest(b):
            if b not in self.longest:
                insns, nexts, _ = self.blocks[b]
                after = [longest(t) for t in set(nexts) if t in self.labels and t not in heads]
                self.longest[b] = len(insns) + max(after, default=0)
            return self.longest[b]

        for b in sorted(self.labels, reverse=True):
            longest(b)

    def intra_successors(self, start):
        """Where the block at start goes inside its function (a call goes on
        at its return address), and the address of its return if it ends in
        one."""
        insns, _, end = self.blocks[start]
        if end is not None:
            return ([end[1]] if end[0] == "fall" else []), None
        last = insns[-1]
        if last.kind == COND:
            return [last.target, last.pc + 2], None
        branch = insns[-2]
        if branch.kind == COND_DELAYED:
            return [branch.target, branch.pc + 4], None
        if branch.ret:
            return [], branch.pc
        if branch.call:
            return [branch.pc + 4], None
        return ([branch.target] if branch.target is not None else []), None

    def find_returns(self):
        """For every return, the addresses it can go back to: the return
        addresses of the calls of every function whose body reaches it. A
        return elsewhere (into the host, or after a call this misses) still
        goes through the dispatch switch."""
        callers = {}
        for start, (insns, _, _) in self.blocks.items():
            if len(insns) >= 2 and insns[-2].call and insns[-2].target is not None:
                callers.setdefault(insns[-2].target, set()).add(insns[-2].pc + 4)
        self.returns = {}
        for function, sites in callers.items():
            seen, todo = set(), [function]
            while todo:
                b = todo.pop()
                if b in seen or b not in self.blocks:
                    continue
                seen.add(b)
                nexts, ret = self.intra_successors(b)
                if ret is not None:
                    self.returns.setdefault(ret, set()).update(sites)
                todo += nexts

    def goto(self, target):
        if target in self.labels:
            return f"goto L{target:08X};"
        return f"{{ npc = {u32(target)}; goto dispatch; }}"

    def plan_stack(self, insns):
        """Gives the block's long stack accesses (through R15 while its value
        is a known offset from the block's entry value) their direct form, and
        returns the range of offsets they touch, or None. One check of R15 at
        the block's start then stands for each access's own: when any of them
        would leave the stack, the block hands over to the interpreter at its
        first instruction instead, which faults exactly where it must."""
        delta, lo, hi = 0, None, None

        def at(off):
            nonlocal lo, hi
            lo = off if lo is None else min(lo, off)
            hi = off if hi is None else max(hi, off)

        for ins in insns:
            w = ins.word
            g, n, m, l4 = w >> 12, (w >> 8) & 15, (w >> 4) & 15, w & 15
            key = (l4, m)
            push = {(2, 0): "mach", (2, 1): "macl", (2, 2): "pr", (3, 1): "gbr"}
            pop = {(6, 0): "mach", (6, 1): "macl", (6, 2): "pr", (7, 1): "gbr"}
            if ins.kind not in (PLAIN,):
                continue
            if g == 2 and l4 == 6 and n == 15:
                delta -= 4
                at(delta)
                ins.fast = f"{{ const uint32_t v = r{m}; r15 -= 4; s.stack[r15 / 4] = v; }}"
            elif g == 4 and n == 15 and key in push:
                delta -= 4
                at(delta)
                ins.fast = f"r15 -= 4; s.stack[r15 / 4] = {push[key]};"
            elif g == 6 and l4 == 6 and m == 15:
                at(delta)
                if n == 15:
                    ins.fast = "r15 = s.stack[r15 / 4];"
                    return (lo, hi)
                delta += 4
                ins.fast = f"{{ const uint32_t v = s.stack[r15 / 4]; r15 += 4; r{n} = v; }}"
            elif g == 4 and n == 15 and key in pop:
                at(delta)
                delta += 4
                ins.fast = f"{{ const uint32_t v = s.stack[r15 / 4]; r15 += 4; {pop[key]} = v; }}"
            elif g == 5 and m == 15:
                at(delta + l4 * 4)
                ins.fast = f"r{n} = s.stack[(r15 + {l4 * 4}u) / 4];"
                if n == 15:
                    return (lo, hi)
            elif g == 1 and n == 15:
                at(delta + l4 * 4)
                ins.fast = f"s.stack[(r15 + {l4 * 4}u) / 4] = r{m};"
            elif g == 6 and l4 == 2 and m == 15:
                at(delta)
                ins.fast = f"r{n} = s.stack[r15 / 4];"
                if n == 15:
                    return (lo, hi)
            elif g == 2 and l4 == 2 and n == 15:
                at(delta)
                ins.fast = f"s.stack[r15 / 4] = r{m};"
            elif g == 7 and n == 15:
                delta += sext(w & 0xFF, 8)
            elif "r15" in ins.writes:
                return (lo, hi) if lo is not None else None
        return (lo, hi) if lo is not None else None

    def plan_memory(self, insns):
        """Gives the block's loads and stores through a register that holds
        a known offset from some register's value at the block's start (the
        root) a direct form over host memory, and returns, per root, the
        span they touch and whether any stores there. The block's start then
        maps each root's span once: wholly in the RAM window (or, read only,
        in the image) the block runs its copy with the direct forms, which
        are exactly what the accessors would do there; anywhere else (an
        operand window, the BCD unit, a stray pointer) the copy with the
        accessors runs."""
        sym = {r: (r, 0) for r in range(15)}
        spans = {}
        for ins in insns:
            w = ins.word
            g, n, m, l4 = w >> 12, (w >> 8) & 15, (w >> 4) & 15, w & 15
            access = None  # (base, disp, size, store, post, pre)
            if ins.kind == PLAIN and not getattr(ins, "fast", None):
                if g == 5:
                    access = (m, l4 * 4, 4, False, 0, 0)
                elif g == 1:
                    access = (n, l4 * 4, 4, True, 0, 0)
                elif g == 6 and l4 in (0, 1, 2):
                    access = (m, 0, (1, 2, 4)[l4], False, 0, 0)
                elif g == 6 and l4 in (4, 5, 6):
                    size = (1, 2, 4)[l4 - 4]
                    access = (m, 0, size, False, size if n != m else 0, 0)
                elif g == 2 and l4 in (0, 1, 2):
                    access = (n, 0, (1, 2, 4)[l4], True, 0, 0)
                elif g == 2 and l4 in (4, 5, 6):
                    size = (1, 2, 4)[l4 - 4]
                    access = (n, 0, size, True, 0, size)
                elif g == 8 and n in (0, 1):
                    size = 1 if n == 0 else 2
                    access = (m, l4 * size, size, True, 0, 0)
                elif g == 8 and n in (4, 5):
                    size = 1 if n == 4 else 2
                    access = (m, l4 * size, size, False, 0, 0)
            if access and access[0] != 15 and sym.get(access[0]) is not None:
                base, disp, size, store, post, pre = access
                root, off = sym[base]
                off += disp - pre
                lo, hi, st = spans.get(root, (off, off + size, False))
                spans[root] = (min(lo, off), max(hi, off + size), st or store)
                ins.mem = (root, off, size, store, base, post, pre)
                if pre:
                    sym[base] = (root, sym[base][1] - pre)
                if post:
                    sym[base] = (root, sym[base][1] + post)
                if not store:
                    sym[n if g != 8 else 0] = None
                continue
            if ins.kind == PLAIN and g == 6 and l4 == 3:
                sym[n] = sym.get(m)
                continue
            if ins.kind == PLAIN and g == 7 and sym.get(n) is not None:
                sym[n] = (sym[n][0], sym[n][1] + sext(w & 0xFF, 8))
                continue
            for r in ins.writes:
                if r.startswith("r"):
                    sym[int(r[1:])] = None
        return spans

    def direct(self, ins, spans):
        """The direct form of a planned access (see plan_memory)."""
        root, off, size, store, base, post, pre = ins.mem
        lo = spans[root][0]
        p = f"m{root} + {off - lo}"
        w = ins.word
        g, n, m = w >> 12, (w >> 8) & 15, (w >> 4) & 15
        if store:
            value = "r0" if g == 8 else f"r{m}"
            put = {4: f"PutBig32({p}, {value});",
                   2: f"{{ const uint32_t v = {value}; ({p})[0] = static_cast<uint8_t>(v >> 8); "
                      f"({p})[1] = static_cast<uint8_t>(v); }}",
                   1: f"({p})[0] = static_cast<uint8_t>({value});"}[size]
            if pre:
                # The handler stores first, then moves the register.
                return f"{put} r{base} -= {pre};"
            return put
        val = {4: f"Big32({p})", 2: f"Sext16((uint32_t{{({p})[0]}} << 8) | ({p})[1])",
               1: f"Sext8(({p})[0])"}[size]
        dest = "r0" if g == 8 else f"r{n}"
        if post:
            return f"{{ const uint32_t v = {val}; r{base} += {post}; {dest} = v; }}"
        return f"{dest} = {val};"

    def emit_insn(self, out, ins, k, count, next_pc, spans=None):
        if getattr(ins, "fast", None):
            out.append(f"  {ins.fast}")
        elif spans is not None and getattr(ins, "mem", None):
            out.append(f"  {self.direct(ins, spans)}")
        elif ins.memory:
            # f: this instruction's access faulted; it completes as its
            # handler does, then the run stops after it.
            out.append(f"  {{ bool f = false; {ins.code}")
            out.append(f"  if (__builtin_expect(f, 0)) {{ left += {count - k - 1}; npc = {u32(next_pc)}; goto leave; }} }}")
        elif ins.code:
            out.append(f"  {ins.code}")

    def emit_block(self, start):
        insns, _, end = self.blocks[start]
        count = len(insns)
        out = [f"L{start:08X}:"]
        stack = self.plan_stack(insns)
        tests = []
        if start in self.heads and self.longest[start]:
            tests.append(f"left < {self.longest[start]}")
        if stack:
            lo, hi = stack
            tests.append(f"r15 + {u32(lo)} > kShStackBytes - {hi - lo + 4}u")
        if tests:
            out.append(f"  if (__builtin_expect({' || '.join(tests)}, 0)) {{ npc = {u32(start)}; goto bail; }}")
        if count:
            out.append(f"  left -= {count};")
        spans = self.plan_memory(insns)
        if sum(1 for ins in insns if getattr(ins, "mem", None)) < 2:
            return out + self.emit_body(insns, end, None)
        checks = []
        for root in sorted(spans):
            self.roots.add(root)
            lo, hi, store = spans[root]
            out.append(f"  m{root} = Span(r{root} + {u32(lo)}, {hi - lo}u, {'false' if store else 'true'});")
            checks.append(f"m{root} != nullptr")
        out.append(f"  if (__builtin_expect({' && '.join(checks)}, 1)) goto F{start:08X};")
        out += self.emit_body(insns, end, None)
        out.append(f"F{start:08X}:")
        return out + self.emit_body(insns, end, spans)

    def emit_body(self, insns, end, spans):
        count = len(insns)
        out = []
        i = 0
        while i < count:
            ins = insns[i]
            if ins.kind in (DELAYED, COND_DELAYED):
                slot = insns[i + 1]
                body = []
                if ins.kind == COND_DELAYED:
                    body.append(f"  {{ const bool taken = {ins.name};")
                else:
                    body.append("  {")
                if ins.ret:
                    body.append("  const uint32_t target = pr + 4;")
                    body.append("  const bool top = cd == 0;")
                    body.append("  if (top) { gShState.halt = 1; } else { cd -= 1; }")
                elif ins.dynamic is not None:
                    body.append(f"  const uint32_t target = {ins.dynamic};")
                if ins.call:
                    body.append(f"  pr = {u32(ins.pc)}; cd += 1;")
                self.emit_insn(body, slot, i + 1, count, slot.pc + 2, spans)
                if ins.kind == COND_DELAYED:
                    body.append(f"  if (taken) {self.goto(ins.target)}")
                    body.append(f"  {self.goto(ins.pc + 4)}")
                elif ins.ret:
                    # Returns of their own, compared here, predict far better
                    # than one shared jump through the dispatch switch.
                    body.append("  npc = target;")
                    body.append("  if (top) goto leave;")
                    sites = sorted(a for a in self.returns.get(ins.pc, ()) if a in self.labels)
                    if sites:
                        body.append("  switch (target) {")
                        body += [f"    case {u32(a)}: goto L{a:08X};" for a in sites]
                        body.append("  }")
                    body.append("  goto dispatch;")
                elif ins.dynamic is not None:
                    body.append("  npc = target; goto dispatch;")
                else:
                    body.append(f"  {self.goto(ins.target)}")
                body.append("  }")
                out += body
                return out
            if ins.kind == COND:
                out.append(f"  if ({ins.name}) {self.goto(ins.target)}")
                out.append(f"  {self.goto(ins.pc + 2)}")
                return out
            self.emit_insn(out, ins, i, count, ins.pc + 2, spans)
            i += 1
        kind, pc = end
        if kind == "fall":
            out.append(f"  goto L{pc:08X};")
        else:
            out.append(f"  npc = {u32(pc)}; goto bail;")
        return out

    def source(self):
        self.discover()
        self.find_returns()
        self.plan_budget()
        blocks = []
        for start in sorted(self.labels):
            blocks += self.emit_block(start)
        lines = [
            "// Generated by tools/sh_translate.py from numtext/bcd_image_data.cpp; do not edit.",
            "// The decimal routines' code image as host code (see sh_host_code.h).",
            f"#define SH_HOST_IMAGE_SIZE {len(self.img.data)}u",
            '#include "numtext/sh_host_code.h"',
            "",
            "#include \"numtext/decimal_handheld.h\"",
            "",
            "using namespace sh_host;",
            "",
            f"static_assert(kShImageBase == {u32(BASE)});",
            "",
            "bool ShRunHostCode(uint32_t entry) {",
            "  ShState& s = gShState;",
            "  if (s.image != kBcdCodeImage || s.image_size != SH_HOST_IMAGE_SIZE) return false;",
            "  uint32_t npc = entry;",
            "  switch (npc) {",
        ]
        for e in sorted(set(self.entries)):
            if e in self.labels:
                lines.append(f"    case {u32(e)}:")
        lines += [
            "      break;",
            "    default: return false;",
            "  }",
        ]
        lines += [f"  uint32_t r{i} = s.r[{i}];" for i in range(16)]
        lines += [
            "  uint32_t sr = s.sr, mach = s.mach, macl = s.macl, pr = s.pr, gbr = s.gbr;",
            "  bool t = (sr & kShSrT) != 0;",
            "  uint32_t cd = s.call_depth;",
            "  // Instructions the budget has left; a block takes its count at its start.",
            "  uint64_t left = s.budget - s.executed;",
            "  bool resume = false;",
            "  // Host memory behind each root register's span of the current block (see Span).",
            "  uint8_t " + ", ".join(f"*m{i} = nullptr" for i in sorted(self.roots)) + ";",
            "dispatch:",
            "  if (s.halt != 0 || npc == kShStopPc) goto leave;",
            f"  switch ((npc - {u32(BASE)}) >> 1 | (npc & 1) << 31) {{",
        ]
        for start in sorted(self.labels):
            if start in self.heads or not self.longest[start]:
                lines.append(f"    case {(start - BASE) >> 1}: goto L{start:08X};")
            else:
                lines.append(f"    case {(start - BASE) >> 1}: if (left < {self.longest[start]}) goto bail; "
                             f"goto L{start:08X};")
        lines += [
            "    default: goto bail;",
            "  }",
        ]
        lines += blocks
        lines += [
            "bail:",
            "  resume = true;",
            "leave:",
        ]
        lines += [f"  s.r[{i}] = r{i};" for i in range(16)]
        lines += [
            "  s.sr = (sr & ~kShSrT) | (t ? kShSrT : 0);",
            "  s.mach = mach;",
            "  s.macl = macl;",
            "  s.pr = pr;",
            "  s.gbr = gbr;",
            "  s.call_depth = cd;",
            "  s.executed = s.budget - left;",
            "  s.pc = npc;",
            "  if (resume) ShResumeRun();",
            "  return true;",
            "}",
            "",
        ]
        return "\n".join(lines)


def main():
    tr = Translator(Image(read_image()), read_entries())
    text = tr.source()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        if not OUT.exists() or OUT.read_text() != text:
            print(f"sh_translate.py: {OUT.relative_to(ROOT)} is stale; run tools/sh_translate.py "
                  "and commit the result", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
