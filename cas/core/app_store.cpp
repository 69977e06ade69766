// Stores of results into main-memory variables, and texts of results.
#include "cas/core/app_store.h"

#include <cstring>
#include <vector>

#include "cas/core/app_entry.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace {

// Turns stored expression images into main-memory variables or into text, and answers two
// questions about an image: its kind and whether it depends on a name. A store or text request
// passes through a wrapper, which sets the engine switches for its protocol kind, into a core,
// which loads the image as a tree inside its own catch level. The tree then goes element by
// element to the variable storage, or through the printer into engine memory. Store cores hand
// failures back as codes, while text cores drop the code and leave a null pointer. One core may
// call another directly when the protocol is already in force.
constexpr uint8_t kTypeDecimal = 1;
constexpr uint8_t kTypeComplex = 2;
constexpr uint8_t kTypeString = 5;
constexpr uint8_t kTypeExpression = 18;
constexpr const char kSystemFolder[] = "system";

// Store failures: a locked or protected target is 47, anything else 4.
int StoreCode(McsError e) {
  if (e == kMcsOk) return 0;
  return e == 0x32 || e == 0x34 || e == 0x35 ? 47 : kCasMemory;
}

// Estimates a per-element size from the whole tree: the average rounded up, then rounded up to a
// multiple of 4. A 31-byte tree of 3 elements gives (31 + 2) / 3 = 11, hence 12. An empty list has
// nothing to average and gets 12, which also avoids dividing by zero.
int ElementSizeOf(ExprNode* t) {
  const int n = t->argc;
  const int whole = CasStoredExprSize(t);
  const int size = n > 0 ? (whole + n - 1) / n : 12;
  return (size + 3) & ~3;
}

// One element written at index (row, column for matrices) by the element rules.
int WriteElement(const char* folder, const char* name, ExprNode* e, bool approximate, uint32_t row, uint32_t column,
                 bool matrix) {
  std::vector<uint8_t> bytes;
  uint8_t type;
  // An element that is already a decimal is stored as one in either mode. Other real results are
  // reduced to a decimal only when approximating; otherwise they stay expressions.
  if (e->op == kOpDecimal || (approximate && CasIsRealDecimalResult(e))) {
    DecimalNumber d;
    if (int c = CasNodeToDecimalCode(e, &d)) return c;
    bytes.assign(reinterpret_cast<uint8_t*>(&d), reinterpret_cast<uint8_t*>(&d) + sizeof d);
    type = kTypeDecimal;
  } else if ((e->op == kOpComplex && e->argc == 2 && CasFirst(e)->op == kOpDecimal) || (approximate && CasIsDecimalResult(e))) {
    ComplexDecimal z;
    if (int c = CasNodeToComplexDecimal(e, &z)) return c;
    bytes.assign(reinterpret_cast<uint8_t*>(&z), reinterpret_cast<uint8_t*>(&z) + sizeof z);
    type = kTypeComplex;
  } else {
    // The image is written from a copy, because the caller is still walking the tree that holds
    // this element.
    ExprNode* copy = CasCopyTree(e);
    const int size = CasStoredExprSize(copy);
    if (size <= 0) return kCasMemory;
    bytes.assign(static_cast<size_t>(size), 0);
    CasStoreExpr(&copy, bytes.data(), size);
    type = kTypeExpression;
  }
  const auto size = static_cast<uint32_t>(bytes.size());
  const McsError e2 = matrix ? McsSetMatrixElement(folder, name, size, row, column, type, bytes.data())
                             : McsSetListElement(folder, name, size, row, type, bytes.data());
  // Storage errors are all folded into the memory code here, so the 47 for a locked target can
  // come only from the creation step in the callers.
  return e2 == kMcsOk ? 0 : kCasMemory;
}

// Capacity 0 means the image's length is not known, so its size word is taken as it stands. A null
// tree is passed on for the caller to reject.
ExprNode* LoadApproximated(const uint8_t* stored, bool approximate) {
  ExprNode* t = CasApiLoad(stored, 0);
  if (t && approximate) t = CasApprox(t);
  return t;
}

}  // namespace

// Matches exactly two bytes in the system folder: 0xE4 followed by 0x5D to 0x62, six names in all.
// The tests run left to right, so an empty name stops at the first byte and the second is not
// read.
bool CasIsSystemTokenName(const char* folder, const char* name) {
  if (!folder || !name || std::strcmp(folder, kSystemFolder) != 0) return false;
  const auto* n = reinterpret_cast<const uint8_t*>(name);
  return n[0] == 0xE4 && n[1] >= 0x5D && n[1] <= 0x62 && n[2] == 0;
}

// Creates the list at its full length first and then fills it by index, so the target is replaced
// before any element has been written. An empty list is valid: it creates a variable with no
// elements and returns 0.
int CasApiStoreListVarCore(const char* folder, const char* name, const uint8_t* stored, bool approximate) {
  if (!stored) return kCasMemory;
  return CasApiCore(
      [&]() -> int {
        ExprNode* t = LoadApproximated(stored, approximate);
        if (!t || t->op != kOpList) return kCasSyntax;
        const int count = t->argc;
        // A failed creation returns before the cleanup below, so the delete is reached only for a
        // list that this call made.
        if (int c = StoreCode(McsCreateList(folder, name, static_cast<uint32_t>(ElementSizeOf(t)),
                                            static_cast<uint32_t>(count), kTypeExpression)))
          return c;
        uint32_t index = 0;
        int failure = 0;
        // The walk has no early exit, so the flag makes the remaining elements no-ops after the
        // first failure.
        CasForEachArg(t, [&](const ExprNode* e) {
          if (!failure) failure = WriteElement(folder, name, const_cast<ExprNode*>(e), approximate, index++, 0, false);
        });
        if (failure) {
          McsDeleteVariable(folder, name);
          // A system list must go on existing after a failed store, so it is put back empty
          // instead of staying deleted.
          if (CasIsSystemTokenName(folder, name)) McsCreateList(folder, name, 12, 0, kTypeDecimal);
          return kCasMemory;
        }
        return 0;
      },
      false);
}

int CasApiStoreListVar(const char* folder, const char* name, const uint8_t* stored, bool approximate) {
  return CasApiWrap(CasApiKind::D, [&] { return CasApiStoreListVarCore(folder, name, stored, approximate); },
                    [](int code) { return code != 0; });
}

// The first row fixes the column count, and a matrix without rows or columns is refused before
// anything is created. A failure at any cell deletes the whole variable, so no half-filled matrix
// remains.
int CasApiStoreMatrixVarCore(const char* folder, const char* name, const uint8_t* stored, bool approximate) {
  if (!stored) return kCasMemory;
  return CasApiCore(
      [&]() -> int {
        ExprNode* t = LoadApproximated(stored, approximate);
        if (!t || t->op != kOpMatrix) return kCasSyntax;
        if (t->argc < 1 || CasFirst(t)->argc < 1) return kCasMemory;
        const auto rows = static_cast<uint32_t>(t->argc);
        const auto columns = static_cast<uint32_t>(CasFirst(t)->argc);
        if (int c = StoreCode(McsCreateMatrix(folder, name, 4, rows, columns, kTypeExpression))) return c;
        uint32_t row = 0;
        int failure = 0;
        CasForEachArg(t, [&](const ExprNode* r) {
          uint32_t column = 0;
          CasForEachArg(r, [&](const ExprNode* e) {
            // Elements beyond the first row's width are skipped, which keeps the column index
            // inside the matrix just created.
            if (!failure && column < columns)
              failure = WriteElement(folder, name, const_cast<ExprNode*>(e), approximate, row, column, true);
            ++column;
          });
          ++row;
        });
        if (failure) {
          McsDeleteVariable(folder, name);
          return kCasMemory;
        }
        return 0;
      },
      false);
}

int CasApiStoreMatrixVar(const char* folder, const char* name, const uint8_t* stored, bool approximate) {
  return CasApiWrap(CasApiKind::D, [&] { return CasApiStoreMatrixVarCore(folder, name, stored, approximate); },
                    [](int code) { return code != 0; });
}

int CasApiStoreStringVarCore(const char* folder, const char* name, const uint8_t* stored) {
  if (!stored) return kCasMemory;
  return CasApiCore(
      [&]() -> int {
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t || t->op != kOpString) return kCasSyntax;
        const char* text = CasLeafText(t) ? CasLeafText(t) : "";
        const size_t n = std::strlen(text);
        // Pads to the next multiple of 4 and leaves room for at least one zero byte: length 3
        // takes 4 bytes, length 4 takes 8, and an empty text takes 4. The zero-filled vector
        // supplies the terminator and the padding.
        const size_t size = n + 4 - (n % 4);
        std::vector<uint8_t> bytes(size, 0);
        std::memcpy(bytes.data(), text, n);
        return StoreCode(McsWriteVariable(folder, name, kTypeString, static_cast<uint32_t>(size), bytes.data()));
      },
      false);
}

int CasApiStoreStringVar(const char* folder, const char* name, const uint8_t* stored) {
  return CasApiWrap(CasApiKind::C, [&] { return CasApiStoreStringVarCore(folder, name, stored); },
                    [](int code) { return code != 0; });
}

// Parses the text as a list or matrix of names and stores each value under the name at the same
// position. Shapes are checked before the first store, but names are checked pair by pair, so
// variables written before a failing pair keep their new values.
int CasApiEvalTextOverVectorCore(const char* folder, const char* names, const uint8_t* stored) {
  if (!stored || !names) return kCasMemory;
  return CasApiCore(
      [&]() -> int {
        ExprNode* values = CasApiLoad(stored, 0);
        if (!values) return kCasSyntax;
        // Accepts a non-empty list, or a matrix with a single row or a single column.
        auto oneColumnOrRow = [](const ExprNode* v) {
          if (v->op == kOpList) return v->argc >= 1;
          if (v->op != kOpMatrix || v->argc < 1 || CasFirst(v)->argc < 1) return false;
          return v->argc == 1 || CasFirst(v)->argc == 1;
        };
        if (!oneColumnOrRow(values)) return kCasSyntax;
        static char text[kCasTextBufferSize];
        // The length must be strictly below the buffer size so that the terminator fits too.
        if (std::strlen(names) >= sizeof text) return kCasMemory;
        std::strcpy(text, names);
        int32_t position = 0;
        int16_t parseCode = 0;
        ExprNode* targets = CasParseTextAssist(text, &position, &parseCode);
        if (parseCode || !targets) return parseCode ? static_cast<int>(parseCode) : static_cast<int>(kCasSyntax);
        // Lists pair only with lists and matrices only with matrices; a lone name as target is
        // refused with the same code.
        if ((targets->op == kOpList) != (values->op == kOpList) || (targets->op != kOpList && targets->op != kOpMatrix))
          return 8;
        if (targets->argc != values->argc) return kCasDimension;
        if (values->op == kOpMatrix && CasFirst(targets)->argc != CasFirst(values)->argc) return kCasDimension;
        // Pairs in order: a one-row matrix pairs its columns, a column matrix its rows.
        std::vector<const ExprNode*> ts, vs;
        auto flatten = [](const ExprNode* m, std::vector<const ExprNode*>& out) {
          if (m->op == kOpList) return CasForEachArg(m, [&](const ExprNode* e) { out.push_back(e); });
          CasForEachArg(m, [&](const ExprNode* row) {
            CasForEachArg(row, [&](const ExprNode* e) { out.push_back(e); });
          });
        };
        flatten(targets, ts);
        flatten(values, vs);
        // The earlier checks compare only row counts and first rows. This total catches rows of
        // uneven length before the loop indexes both vectors together.
        if (ts.size() != vs.size()) return kCasDimension;
        for (size_t k = 0; k < ts.size(); ++k) {
          if (ts[k]->op != kOpName) return kCasSyntax;
          // Name leaves are copied as 8 bytes, and the ninth byte stays zero to terminate a name
          // that uses all eight.
          char name[9] = {};
          std::memcpy(name, CasLeafName(ts[k]), 8);
          ExprNode* value = CasCopyTree(vs[k]);
          // The kind has to be read now, because the next call consumes the tree.
          const bool list = value->op == kOpList;
          uint8_t* image = CasApiStoreToEngine(value);
          if (!image) return kCasMemory;
          // A list value goes through the list store so that it becomes a list variable with
          // separate elements. Any other value is written whole as one expression, its length
          // taken from the image's size word.
          const int code = list ? CasApiStoreListVar(folder, name, image, false)
                                : StoreCode(McsWriteVariable(folder, name, kTypeExpression,
                                                             CasStoredSizeWord(image), image));
          if (code) return code;
        }
        return 0;
      },
      false);
}

int CasApiEvalTextOverVector(const char* folder, const char* names, const uint8_t* stored) {
  return CasApiWrap(CasApiKind::D, [&] { return CasApiEvalTextOverVectorCore(folder, names, stored); },
                    [](int code) { return code != 0; });
}

// Formats into a static buffer and returns a copy in engine memory, so a later call does not
// overwrite a text already handed out. The result code is discarded; text stays null if the body
// fails before the copy is complete.
const char* CasApiStoredToTextCore(const uint8_t* stored, size_t capacity) {
  const char* text = nullptr;
  CasApiCore(
      [&]() -> int {
        if (!stored) return kCasSyntax;
        CasSetPlainOutput(0);
        const uint16_t size = CasStoredSizeWord(stored);
        // A size word of 2 or less holds no expression, and an image larger than the text buffer
        // is refused before it is loaded.
        if (size <= 2 || size > kCasTextBufferSize) return kCasSyntax;
        ExprNode* t = CasApiLoad(stored, capacity);
        int16_t unused = 0;
        t = CasFinishResult(t, &unused);
        // The term order is taken from the setup flag before formatting, since the printer runs
        // right after it.
        CasSetTermOrder(StupGetFlag(32));
        static char buffer[kCasTextBufferSize];
        char* end = CasFormatResult(t, buffer, true);
        const size_t n = static_cast<size_t>(end - buffer);
        auto* copy = static_cast<char*>(CasAlloc(n + 1));
        std::memcpy(copy, buffer, n + 1);
        text = copy;
        return 0;
      },
      false);
  return text;
}

const char* CasApiStoredToText(const uint8_t* stored, size_t capacity) {
  return CasApiWrap(CasApiKind::D, [&] { return CasApiStoredToTextCore(stored, capacity); },
                    [](const char* t) { return t == nullptr; });
}

const char* CasApiVarToTextCore(const char* folder, const char* name) {
  const char* text = nullptr;
  CasApiCore(
      [&]() -> int {
        int status = 0;
        bool local = false;
        uint8_t* image = CasRecallVariable(name, folder, &status, &local);
        if (status || !image) return status ? status : kCasSyntax;
        // Calls the core and not its wrapper, because the surrounding wrapper has already set up
        // the protocol.
        text = CasApiStoredToTextCore(image);
        // The text is a separate copy, so the recalled image can be freed on success. On failure
        // the engine memory is reset as a whole, which leaves no single image to free.
        if (!text)
          CasMemoryReset();
        else
          CasFree(image);
        return 0;
      },
      false);
  return text;
}

const char* CasApiVarToText(const char* folder, const char* name) {
  return CasApiWrap(CasApiKind::C, [&] { return CasApiVarToTextCore(folder, name); },
                    [](const char* t) { return t == nullptr; });
}

const char* CasApiStringToTextCore(const uint8_t* stored, bool bare) {
  const char* text = nullptr;
  CasApiCore(
      [&]() -> int {
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t || t->op != kOpString) return kCasSyntax;
        const char* s = CasLeafText(t) ? CasLeafText(t) : "";
        const size_t n = std::strlen(s);
        // Without the bare switch the text keeps its quotes, as the printer writes a string.
        auto* copy = static_cast<char*>(CasAlloc(n + 3));
        std::memset(copy, 0, n + 3);
        if (bare) {
          std::memcpy(copy, s, n);
        } else {
          copy[0] = '"';
          std::memcpy(copy + 1, s, n);
          copy[n + 1] = '"';
        }
        text = copy;
        return 0;
      },
      false);
  return text;
}

const char* CasApiStringToText(const uint8_t* stored, bool bare) {
  return CasApiWrap(CasApiKind::C, [&] { return CasApiStringToTextCore(stored, bare); },
                    [](const char* t) { return t == nullptr; });
}

// Builds a string leaf and writes it as an image. A null text is a syntax failure, while an empty
// text is still passed on to the node builder.
uint8_t* CasApiTextToStringCore(const char* text) {
  uint8_t* image = nullptr;
  CasApiCore(
      [&]() -> int {
        if (!text) return kCasSyntax;
        image = CasApiStoreToEngine(CasStringNode(text));
        return image ? 0 : kCasMemory;
      },
      false);
  return image;
}

uint8_t* CasApiTextToString(const char* text) {
  return CasApiWrap(CasApiKind::C, [&] { return CasApiTextToStringCore(text); },
                    [](const uint8_t* t) { return t == nullptr; });
}

// Maps the root operator to a type number, matching the storage constants above for decimal,
// complex, string and expression. Null gives 0, and operators without a case of their own count as
// expressions.
int CasApiStoredKind(const uint8_t* stored) {
  if (!stored) return 0;
  switch (CasStoredRootOp(stored)) {
    case kOpDecimal: return 1;
    case kOpString: return 5;
    case kOpList: return 10;
    case kOpMatrix: return 12;
    // The root alone cannot tell a decimal complex from a symbolic one, so the image is loaded and
    // its first part examined. If loading fails the flag stays false and the answer is 18.
    case kOpComplex: {
      bool decimal = false;
      CasApiCore(
          [&]() -> int {
            ExprNode* t = CasApiLoad(stored, 0);
            decimal = t && t->op == kOpComplex && t->argc == 2 && CasFirst(t)->op == kOpDecimal;
            return 0;
          },
          false);
      return decimal ? 2 : 18;
    }
    default: return 18;
  }
}

// Returns 1 or 0 for a loaded image and the memory code for a null one, so callers should compare
// with 1. A missing name, a name over 8 bytes or a failed evaluation gives 0.
int CasApiDependsOnVar(const uint8_t* stored, const char* name) {
  if (!stored) return kCasMemory;
  int depends = 0;
  CasApiCore(
      [&]() -> int {
        CasApiEndCalc();
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t || !name || std::strlen(name) > 8) return 0;
        {
          const bool assist = CasGetAssistMode() == 1;
          // Puts assist mode back when the block ends, before the search starts, and only if it
          // was on at entry.
          struct AssistBack {
            bool on;
            ~AssistBack() {
              if (on) CasSetAssistMode(1);
            }
          } back{assist};
          if (assist) CasSetAssistMode(0);
          // The search looks at the evaluated tree, so a name that evaluation removes does not
          // count, and one that it brings in does.
          t = CasEval(t);
        }
        ExprNode* leaf = CasNameNode(name);
        // The operator test comes first, so the full comparison with the leaf runs only on name
        // nodes.
        depends = CasFindNode(t, [&](const ExprNode* n) { return n->op == kOpName && CasTreesEqual(n, leaf); }) ? 1 : 0;
        return 0;
      },
      false);
  return depends;
}
