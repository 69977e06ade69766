/*
 * Computes a discrete Fourier transform in decimal arithmetic, working on the list's own nodes.
 * CasFFT settles the scaling, turns a row or column matrix into a list, approximates it and checks
 * that the length is a power of two. CasFftCore then makes the elements complex nodes, lets Pass
 * combine halves in place, scales, and has BitReverse put the pointers in natural order. Pass
 * needs that length check and leaves its results bit-reversed. Errors raised in the core reach
 * CasFFT as exceptions, and it frees the list before passing them on.
 */
#include "cas/commands/numeric/fft.h"

#include <cstring>
#include <span>
#include <vector>

#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_round.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kScalingFlag = 36;

// Each decimal step of the transform: any failure is an overflow.
DecimalNumber Checked(DecimalNumber value, int code) {
  if (code != 0) CasThrow(kCasOverflow);
  return value;
}
DecimalNumber Add(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  DecimalNumber r = CasBcdAddChecked(a, b, &code);
  return Checked(r, code);
}
DecimalNumber Sub(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  DecimalNumber r = CasBcdSubChecked(a, b, &code);
  return Checked(r, code);
}
DecimalNumber Mul(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  DecimalNumber r = CasBcdMulChecked(a, b, &code);
  return Checked(r, code);
}
DecimalNumber Div(DecimalNumber a, DecimalNumber b) {
  int code = 0;
  DecimalNumber r = CasBcdDivChecked(a, b, &code);
  return Checked(r, code);
}
DecimalNumber FromInt(int n) {
  DecimalNumber d;
  if (BcdFromInt(n, &d) != 0) CasThrow(kCasOverflow);
  return d;
}
DecimalNumber Negated(DecimalNumber x) { return CasBcdNegate(x); }

// An element during the transform is a complex node of two decimal leaves,
// read and written through their payloads.
ComplexDecimal Read(const ExprNode* c) {
  return {CasLeafDecimal(CasGetArg(c, 0)), CasLeafDecimal(CasGetArg(c, 1))};
}
void Write(ExprNode* c, const ComplexDecimal& z) {
  std::memcpy(CasGetArg(c, 0)->payload, z.re.bytes, sizeof z.re.bytes);
  std::memcpy(CasGetArg(c, 1)->payload, z.im.bytes, sizeof z.im.bytes);
}

// Decimation in frequency over elements[0, L); recursion depth log2(L).
void Pass(std::span<ExprNode*> elements, int direction) {
  CasCheckBreak();
  const size_t length = elements.size();
  if (length <= 1) return;
  const size_t half = length / 2;
  // For 1, 2, 3, 4 forward, the first round gives 4, 6, -2, 2i: sums go to the front half,
  // twiddled differences to the back. The recursive calls then give 10, -2, -2+2i, -2-2i, which
  // BitReverse turns into 10, -2+2i, -2, -2-2i.
  for (size_t k = 0; k < half; ++k) {
    // Both operands are copied out before the first Write, because the difference still needs the
    // old a after elements[k] has been overwritten.
    const ComplexDecimal a = Read(elements[k]);
    const ComplexDecimal b = Read(elements[k + half]);
    Write(elements[k], {Add(a.re, b.re), Add(a.im, b.im)});
    const ComplexDecimal d{Sub(a.re, b.re), Sub(a.im, b.im)};
    Write(elements[k + half], CasFftTwiddle(d, static_cast<int>(length), static_cast<int>(k), direction));
  }
  Pass(elements.first(half), direction);
  Pass(elements.subspan(half), direction);
}

// Bit-reversed order back to natural order: each half reordered the same way,
// then the halves interleaved; recursion depth log2(L).
void BitReverse(std::span<ExprNode*> chain, std::vector<ExprNode*>& scratch) {
  const size_t length = chain.size();
  if (length < 3) return;
  const size_t half = length / 2;
  if (length > 4) {
    BitReverse(chain.first(half), scratch);
    BitReverse(chain.subspan(half), scratch);
  }
  // The copy has to follow the recursive calls, since they use the same scratch and would
  // overwrite it.
  scratch.assign(chain.begin(), chain.end());
  for (size_t i = 0; i < half; ++i) {
    chain[2 * i] = scratch[i];
    chain[2 * i + 1] = scratch[half + i];
  }
}

bool IsDecimalComplex(const ExprNode* e) {
  return e->op == kOpComplex && e->argc == 2 && CasGetArg(e, 0)->op == kOpDecimal && CasGetArg(e, 1)->op == kOpDecimal;
}

bool IsNumber(const ExprNode* e) {
  return e->op == kOpInteger || e->op == kOpDecimal || e->op == kOpFraction || e->op == kOpComplex;
}

}  // namespace

ComplexDecimal CasFftTwiddle(ComplexDecimal x, int n, int k, int direction) {
  if (n < 1) CasThrow(201);
  if (k == 0) return x;
  if (2 * k == n) return {Negated(x.re), Negated(x.im)};
  const bool forward = direction == 0;
  // Quarter turns are answered by swapping and negating parts, so no rounded cosine enters. With n
  // = 8 forward, k = 2 multiplies by -i and turns (re, im) into (im, -re), while k = 6 multiplies
  // by i.
  if (4 * k == n) return forward ? ComplexDecimal{x.im, Negated(x.re)} : ComplexDecimal{Negated(x.im), x.re};
  if (4 * k == 3 * n) return forward ? ComplexDecimal{Negated(x.im), x.re} : ComplexDecimal{x.im, Negated(x.re)};
  const DecimalNumber theta = Div(Mul(FromInt(forward ? -k : k), CasDecimalTwoPi()), FromInt(n));
  int code = 0;
  const DecimalNumber c = CasBcdCosChecked(theta, &code);
  Checked(c, code);
  const DecimalNumber s = CasBcdSinChecked(theta, &code);
  Checked(s, code);
  return {Sub(Mul(x.re, c), Mul(x.im, s)), Add(Mul(x.re, s), Mul(x.im, c))};
}

int CasFftRowOrColumnToList(ExprNode** t) {
  ExprNode* m = *t;
  if (m->op != kOpMatrix) return 1;
  if (m->argc == 1) {
    ExprNode* row = CasTakeFirstArg(m);
    row->op = kOpList;
    *t = row;
    return 1;
  }
  // The first row's length alone is tested, so the rows must be equally long. Each row then gives
  // its element to the emptied matrix node, which becomes the list, and *t keeps pointing to that
  // node.
  if (m->argc >= 1 && CasFirst(m)->argc == 1) {
    std::vector<ExprNode*> rows = CasTakeArgVector(m);
    for (ExprNode* row : rows) {
      CasAppendArg(m, CasTakeFirstArg(row));
    }
    m->op = kOpList;
    return 1;
  }
  return 0;
}

void CasFftCore(ExprNode* list, int direction, int scaling) {
  if (list->op != kOpList || list->argc < 2) CasThrow(kCasWrongType);
  std::vector<CasRef*> slots;
  slots.reserve(list->argc);
  // The slots are kept by address so that elements can be replaced now and stored in a new order
  // at the end; the list must not gain or lose arguments meanwhile.
  CasForEachArgSlot(list, [&](CasRef& slot) { slots.push_back(&slot); });
  std::vector<ExprNode*> elements;
  elements.reserve(slots.size());
  // A decimal element is replaced once by a complex node; the passes then
  // write into the parts in place.
  for (CasRef* slot : slots) {
    ExprNode* e = CasPtr<ExprNode>(*slot);
    if (e->op == kOpDecimal) {
      DecimalNumber zero;
      CasDecimalClear(&zero);
      ExprNode* c = CasComplexNode(CasLeafDecimal(e), zero);
      // Tested before the slot is changed, so the list still owns the old decimal when this raises
      // an error and the caller can free the list as a whole.
      if (!IsDecimalComplex(c)) CasFreeTree(c), CasThrow(kCasOverflow);
      *slot = CasRefOf(c);
      CasFreeTree(e);
      e = c;
    } else if (!IsDecimalComplex(e)) {
      CasThrow(kCasWrongType);
    }
    elements.push_back(e);
  }
  const int n = static_cast<int>(elements.size());
  Pass(elements, direction);

  DecimalNumber factor;
  bool scale = true;
  if (scaling == 1) {
    int code = 0;
    factor = Checked(CasBcdSqrtChecked(FromInt(n), &code), code);
    factor = Checked(CasBcdReciprocalChecked(factor, &code), code);
  } else if ((scaling == 2) == (direction == 0)) {
    int code = 0;
    factor = Checked(CasBcdReciprocalChecked(FromInt(n), &code), code);
  } else {
    scale = false;
  }
  if (scale) {
    for (ExprNode* e : elements) {
      const ComplexDecimal z = Read(e);
      Write(e, {Mul(z.re, factor), Mul(z.im, factor)});
    }
  }

  std::vector<ExprNode*> scratch;
  scratch.reserve(elements.size());
  BitReverse(elements, scratch);
  for (size_t i = 0; i < slots.size(); ++i) {
    ExprNode* e = elements[i];
    if (CasBcdIsZero(CasLeafDecimal(CasGetArg(e, 1)))) {
      ExprNode* re = CasDecimalLeaf(CasLeafDecimal(CasGetArg(e, 0)));
      CasFreeTree(e);
      e = re;
    }
    *slots[i] = CasRefOf(e);
  }
}

ExprNode* CasFFT(ExprNode* node, int direction) {
  int scaling = StupGetFlag(kScalingFlag);
  if (node->argc != 1 && node->argc != 2) return CasFailWithError(node, kCasArgCount);
  if (node->argc == 2) {
    const ExprNode* s = CasGetArg(node, 1);
    int16_t value = 0;
    if (s->op == kOpInteger || s->op == kOpDecimal) {
      DecimalNumber d = s->op == kOpDecimal ? CasLeafDecimal(s) : DecimalNumber{};
      if (s->op == kOpInteger) {
        ExprNode* a = CasApprox(CasCopyTree(s));
        const bool ok = a->op == kOpDecimal;
        if (ok) d = CasLeafDecimal(a);
        CasFreeTree(a);
        if (!ok) CasFreeTree(node), CasThrow(kCasDomain);
      }
      // Comparing both d and -d with 32768 admits -32767 to 32767, so the conversion below fits 16
      // bits; the narrower range 0 to 2 is tested afterwards.
      if (!CasBcdIsInteger(d) || CasBcdLess(d, CasDecimal32768()) == false ||
          CasBcdLess(CasBcdNegate(d), CasDecimal32768()) == false)
        CasFreeTree(node), CasThrow(kCasDomain);
      value = CasBcdToShortChecked(d);
    } else {
      CasFreeTree(node);
      CasThrow(kCasDomain);
      return CasMakeError(kCasDomain);  // only with no catch level open
    }
    if (value < 0 || value > 2) return CasFailWithError(node, kCasDomain);
    scaling = value;
  }
  ExprNode* list = CasTakeFirstArg(node);
  if (!CasFftRowOrColumnToList(&list)) return CasFailWithError(list, kCasDimension);
  if (list->op != kOpList) return CasFailWithError(list, kCasWrongType);
  list = CasApprox(list);
  bool anyNumber = false;
  // One number is enough to go on; a symbol among numbers is refused later by the core.
  CasForEachArg(list, [&](const ExprNode* e) { anyNumber = anyNumber || IsNumber(e); });
  if (list->op != kOpList || !anyNumber) return CasFailWithError(list, kCasWrongType);
  const int n = list->argc;
  if (n <= 1) return list;
  // A length of 8 gives 8 & 7 = 0 and passes; 6 gives 6 & 5 = 4 and is refused. The core does not
  // repeat this test.
  if ((n & (n - 1)) != 0) return CasFailWithError(list, kCasDimension);
  try {
    CasFftCore(list, direction, scaling);
  } catch (...) {
    CasFreeTree(list);
    throw;
  }
  return list;
}
