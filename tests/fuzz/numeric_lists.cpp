// Fuzz target of the numeric solvers' lists and matrices: random element
// types, sizes, counts, special and error values in "pol_coef", "pol_rslt",
// "pol_mult" and "sim_mata", "sim_matb", "sim_rslt", then the polynomial root
// finder, the linear-system solver, the element routines and the statistics
// list routines. Each must answer a code it documents, leave no work
// variable behind and leave main memory consistent.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "apps/main/numeric/numeric_elements.h"
#include "apps/main/numeric/poly_roots.h"
#include "apps/main/numeric/sim_solve.h"
#include "apps/main/numeric/sta_list_routines.h"
#include "cas/core/cas_globals.h"
#include "numtext/decimal.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"

namespace {

constexpr char kWork[] = "@APLWORK";

// Hands out the input one byte at a time and answers 0 once it is used up, so a short or empty
// input still drives every step below. The helpers take it by reference because they share one
// position. It does not copy the input, which must outlive it.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// An element's bytes: a special value, a small number or raw input bytes.
void Fill(Bytes& in, uint8_t* out, uint32_t size) {
  std::memset(out, 0, size);
  DecimalNumber x;
  switch (in.Next() % 9) {
    case 0: BcdFromInt(static_cast<int8_t>(in.Next()), &x); break;
    case 1: BcdSetPlusInfinity(&x); break;
    case 2: BcdSetMinusInfinity(&x); break;
    case 3: BcdSetUndefined(&x); break;
    case 4: BcdSetTrue(&x); break;
    case 5: BcdSetError(in.Next(), &x); break;
    case 6: BcdFromInt(in.Next() - 128, &x); break;
    // Cases 7 and 8 take the whole element from the input, so its bytes need not form a valid
    // number.
    default:
      for (uint32_t i = 0; i < size; ++i) out[i] = in.Next();
      return;
  }
  // A number fills 12 bytes. A smaller element gets only its first bytes, and a larger one keeps
  // zeros from the memset behind it.
  std::memcpy(out, &x, size < 12 ? size : 12);
  // Half of the elements with room for a second number get one at bytes 12 to 23; the others keep
  // zeros there.
  if (size >= 24 && in.Next() % 2) {
    DecimalNumber im;
    BcdFromInt(static_cast<int8_t>(in.Next()), &im);
    std::memcpy(out + 12, &im, 12);
  }
}

const uint8_t kTypes[] = {1, 2, 5, 6, 18};

// One byte picks both type and size: its remainder by 5 selects the type, and its top bit asks for
// a size from the next byte. For example 0x81 is 129, which gives index 4 and so type 18; a next
// byte of 7 then gives 4 * (1 + 7) = 32 bytes. The largest size is 48, which the element buffers
// in MakeList and MakeMatrix rely on.
void Element(Bytes& in, uint32_t* size, uint8_t* type) {
  const uint8_t t = in.Next();
  *type = kTypes[t % 5];
  *size = t & 0x80 ? 4u * (1 + in.Next() % 12) : (*type == 2 ? 24u : 12u);
}

void MakeList(Bytes& in, const char* name) {
  const uint32_t count = in.Next() % 14;
  uint32_t size;
  uint8_t type;
  Element(in, &size, &type);
  McsCreateList(kWork, name, size, count, type);
  uint8_t bytes[48];
  for (uint32_t i = 0; i < count; ++i) {
    // About a third of the elements get a type and size of their own, which may differ from those
    // the list was created with.
    if (in.Next() % 3 == 0) {
      Element(in, &size, &type);
      Fill(in, bytes, size);
      McsSetListElement(kWork, name, size, i, type, bytes);
    } else {
      Fill(in, bytes, 12);
      McsSetListElement(kWork, name, 12, i, 1, bytes);
    }
  }
}

void MakeMatrix(Bytes& in, const char* name, uint32_t rows, uint32_t columns) {
  // The creation and the loops below both use the replaced row count. Once the input is used up
  // this branch is taken each time and gives one row.
  if (in.Next() % 8 == 0) rows = 1 + in.Next() % 7;  // a shape that does not fit
  uint32_t size;
  uint8_t type;
  Element(in, &size, &type);
  // Type 5 is replaced only for creating the matrix; single elements set below may still have it.
  if (type == 5) type = 1;
  McsCreateMatrix(kWork, name, size, rows, columns, type);
  uint8_t bytes[48];
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      if (in.Next() % 3 == 0) {
        Element(in, &size, &type);
        Fill(in, bytes, size);
        McsSetMatrixElement(kWork, name, size, r, c, type, bytes);
      } else {
        Fill(in, bytes, 12);
        McsSetMatrixElement(kWork, name, 12, r, c, 1, bytes);
      }
    }
  }
}

bool Listed(uint16_t code, std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

// Asks for the name both as a list and as a matrix, so one check serves either kind of variable.
bool Exists(const char* name) {
  uint32_t count;
  uint32_t rows, columns;
  return McsGetListLength(kWork, name, &count) == kMcsOk || McsGetMatrixDims(kWork, name, &rows, &columns) == kMcsOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  McsResetStore();
  if (McsFormat() != kMcsOk) std::abort();
  CasResetEngineForTest();
  Bytes in(data, size);
  MakeList(in, kPolyCoefName);
  MakeList(in, kPolyRootsName);
  MakeList(in, kPolyMultName);
  // Ranges from -1 to 13 and is drawn apart from the list lengths, so the degree may be negative
  // or disagree with the coefficients.
  const int degree = static_cast<int>(in.Next() % 15) - 1;
  const uint16_t poly = PolyFindRoots(degree, kWork, kPolyCoefName, kPolyRootsName, kPolyMultName);
  // Besides its own codes the root finder passes on decimal codes met in the iteration.
  if (!Listed(poly, {0, 4, 8, 27}) && poly > 255) std::abort();

  const uint32_t n = 1 + in.Next() % 6;
  MakeMatrix(in, "sim_mata", n, n);
  MakeMatrix(in, "sim_matb", n, 1);
  MakeMatrix(in, "sim_rslt", n, 1);
  // Usually the order the matrices were built for; one time in eight a value from -1 to 7 that may
  // not match them.
  const int order = in.Next() % 8 == 0 ? static_cast<int>(in.Next() % 9) - 1 : static_cast<int>(n);
  const uint16_t sim = SimSolveNormalEquations(order, kWork, "sim_mata", "sim_matb", "sim_rslt");
  if (!Listed(sim, {0, 4, 8, 18, 27}) && sim > 255) std::abort();
  // After a failure the solver must have removed its inputs and its result; after success they may
  // remain.
  if (sim != 0 && (Exists("sim_mata") || Exists("sim_matb") || Exists("sim_rslt"))) std::abort();

  // The solvers' own work variables must be gone whatever code they answered.
  for (const char* name : {kPolyWorkName, kPolyOrderName, kSimWorkA, kSimWorkB, kSimWorkY, kSimWorkX}) {
    if (Exists(name)) std::abort();
  }

  // The element routines and the statistics routines on whatever lists remain.
  MakeList(in, "l");
  MakeMatrix(in, "m", 2, 2);
  ComplexDecimal z{};
  uint32_t elementSize;
  uint8_t* address;
  uint8_t type;
  uint16_t word;
  // Reaches 15 while the list has at most 13 elements, so some calls ask beyond its end.
  const uint32_t index = in.Next() % 16;
  // An element read into the complex number must report 12 or 24 bytes when the call succeeds,
  // whatever size was stored.
  if (NumListGetElement(kWork, "l", index, &elementSize, &address, &type, &z) == 0 &&
      elementSize != 12 && elementSize != 24)
    std::abort();
  NumListSetElement(kWork, "l", 0, index, 0, &z);
  NumListGetElementWord(kWork, "l", index, &elementSize, &address, &type, &word);
  // One index gives both positions: 11 becomes 11 % 3 = 2 and 11 / 8 = 1. Three row values against
  // two requested rows make some calls miss the matrix.
  NumMatrixGetElement(kWork, "m", index % 3, index / 8, &elementSize, &address, &type, &z);
  NumMatrixSetElement(kWork, "m", 0, index % 3, index / 8, 0, &z);
  DecimalNumber sum;
  StaListSum(kWork, "l", &sum);
  StaCheckSortable(kWork, "l", in.Next() % 16);
  uint16_t code;
  StaCompareElements(kWork, "l", in.Next() % 14, in.Next() % 14, 0, 0, &code);

  // The codes of the preceding list and matrix calls are mostly ignored, so this is what catches a
  // call that damaged the store.
  if (McsCheckMemory() != kMcsOk) std::abort();
  return 0;
}
