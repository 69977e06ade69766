// Recall of variables from the store: the search order of a name, and the
// tree of each variable type the engine reads.
#include <cstring>

#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_driver.h"
#include "cas/core/parse_text.h"
#include "cas/core/stored_expr.h"
#include "cas/core/variables.h"
#include "numtext/decimal.h"
#include "numtext/tokens.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "numtext/mbtext.h"

namespace {

constexpr uint8_t kTypeText = 5;
constexpr uint8_t kTypeExpression = 18;
constexpr uint8_t kTypeProgram = 71;
constexpr uint8_t kTypeFunction = 72;
// These codes go back through *code with a null tree; kCodeUnusable also becomes an error node
// when a stored expression cannot be loaded.
constexpr int kCodeNotFound = 1;
constexpr int kCodeProgram = 8;
constexpr int kCodeUnusable = 33;
constexpr int kCodeFolderMissing = 48;
constexpr int kCodeWrongType = 58;

DecimalNumber ReadDecimal(const uint8_t* bytes) {
  DecimalNumber d;
  std::memcpy(d.bytes, bytes, sizeof d.bytes);
  return d;
}

// A number's tree, or null with *code for an error value.
ExprNode* NumberTree(const DecimalNumber& d, int* code) {
  // A stored error value yields no tree. Errors 0 and 31 become kCodeNotFound, 3 becomes
  // kCodeUnusable (33), and any other number is passed on unchanged.
  if (BcdClassify(&d) == kDecimalError) {
    const int e = BcdGetError(&d);
    *code = (e == 0 || e == 31) ? kCodeNotFound : e == 3 ? kCodeUnusable : e;
    return nullptr;
  }
  return CasDecimalNode(d);
}

// The imaginary part lies directly behind the real one, so the caller must have checked that both
// decimals fit in the data. A real part that is not finite decides the whole result through
// NumberTree.
ExprNode* ComplexTree(const uint8_t* bytes, int* code) {
  const DecimalNumber re = ReadDecimal(bytes);
  const DecimalNumber im = ReadDecimal(bytes + sizeof re.bytes);
  if (BcdClassify(&re) != kDecimalFinite) return NumberTree(re, code);
  return CasComplexNode(re, im);
}

// Stops at the first zero byte or at size, whichever comes first, so the stored text need not be
// terminated; the temporary copy adds the terminator.
ExprNode* TextTree(const uint8_t* bytes, uint32_t size) {
  uint32_t length = 0;
  while (length < size && bytes[length]) ++length;
  auto* copy = static_cast<char*>(CasAlloc(length + 1));
  std::memcpy(copy, bytes, length);
  copy[length] = 0;
  ExprNode* leaf = CasStringNode(copy);
  CasFree(copy);
  return leaf;
}

// A stored expression copied into engine memory first: the store may move.
ExprNode* ExpressionTree(const uint8_t* bytes, uint32_t size) {
  // The size word at the front takes two bytes, so anything shorter is turned away before it is
  // read.
  if (size < 2) return CasMakeError(kCodeUnusable);
  auto* image = static_cast<uint8_t*>(CasAlloc(size));
  std::memcpy(image, bytes, size);
  const uint16_t declared = CasStoredSizeWord(image);
  // The size the image declares must exceed the word itself and fit in the bytes copied: a
  // declared 60 in a 40-byte element gives an error node. That node is a tree, so a recall ending
  // here leaves *code at 0.
  ExprNode* tree = (declared > 2 && declared <= size) ? CasLoadStoredExpr(image) : CasMakeError(kCodeUnusable);
  CasFree(image);
  return tree;
}

// Yields a tree even for an element that cannot be read: the code from NumberTree is dropped and
// an undefined error node takes the place, so the later elements keep their positions. Text is
// accepted in a list but becomes undefined in a matrix.
ExprNode* ElementTree(uint8_t type, const uint8_t* bytes, uint32_t size, bool inMatrix) {
  int code = 0;
  ExprNode* t = nullptr;
  switch (type) {
    case kMcsTypeNumber:
      t = size >= 12 ? NumberTree(ReadDecimal(bytes), &code) : nullptr;
      break;
    case kMcsTypeComplex:
      t = size >= 24 ? ComplexTree(bytes, &code) : nullptr;
      break;
    case kTypeText:
      t = inMatrix ? CasMakeError(kCasUndefined) : TextTree(bytes, size);
      break;
    case 6:
    case kTypeExpression:
      t = ExpressionTree(bytes, size);
      break;
    default:
      break;
  }
  return t ? t : CasMakeError(kCasUndefined);
}

// An element the store cannot deliver fails the whole list with kCodeUnusable, whereas one
// delivered with unreadable content only puts an error node at its own position.
ExprNode* ListTree(const char* folder, const char* name, int* code) {
  uint32_t count = 0;
  if (McsGetListLength(folder, name, &count) != kMcsOk) {
    *code = kCodeUnusable;
    return nullptr;
  }
  ExprNode* list = CasNewNode(kOpList, 0);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    if (McsGetListElement(folder, name, i, &size, &address, &type) != kMcsOk) {
      *code = kCodeUnusable;
      return nullptr;
    }
    CasAppendArg(list, ElementTree(type, address, size, false));
  }
  // The flag is computed once the last argument is in place, since appending comes after the node
  // was made empty.
  CasUpdateNumericFlag(list);
  return list;
}

// Builds a matrix node whose arguments are row nodes of the same op: 2 rows by 3 columns give an
// outer node with 2 arguments, each holding 3 elements.
ExprNode* MatrixTree(const char* folder, const char* name, int* code) {
  uint32_t rows = 0;
  uint32_t columns = 0;
  if (McsGetMatrixDims(folder, name, &rows, &columns) != kMcsOk) {
    *code = kCodeUnusable;
    return nullptr;
  }
  ExprNode* matrix = CasNewNode(kOpMatrix, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    ExprNode* row = CasNewNode(kOpMatrix, 0);
    for (uint32_t c = 0; c < columns; ++c) {
      uint32_t size = 0;
      uint8_t* address = nullptr;
      uint8_t type = 0;
      if (McsGetMatrixElement(folder, name, r, c, &size, &address, &type) != kMcsOk) {
        *code = kCodeUnusable;
        return nullptr;
      }
      CasAppendArg(row, ElementTree(type, address, size, true));
    }
    // The row's flag is set before the row joins the matrix, so the flags are computed from the
    // bottom up.
    CasUpdateNumericFlag(row);
    CasAppendArg(matrix, row);
  }
  CasUpdateNumericFlag(matrix);
  return matrix;
}

// The sequence variables and FStep, which the system-variable switch hides.
bool IsSequenceToken(uint16_t token) {
  // Both ends of each range belong to it: 0xE444 matches, 0xE445 to 0xE448 do not, and 0xE449
  // matches again.
  return (token >= 0xE436 && token <= 0xE444) || (token >= 0xE449 && token <= 0xE451) ||
         (token >= 0xE455 && token <= 0xE457) || token == 0xE42E;
}

}  // namespace

// Returns a tree with *code 0, or null with *code set; code and local must not be null, as both
// are written at once. A returned tree may itself be an error node, so *code 0 alone does not
// promise a usable value.
ExprNode* CasRecallVariableTree(const char* name, const char* folder, int* code, bool* local) {
  *code = 0;
  *local = false;
  if (!McsCurrentImage()) {  // no main memory: every name stays a name
    *code = kCodeNotFound;
    return nullptr;
  }
  char folderBuffer[kMcsNameBufferSize] = {};
  char nameBuffer[kMcsNameBufferSize] = {};
  // An empty folder string counts as no folder, just like null.
  const bool explicitFolder = folder && *folder;
  if (explicitFolder) std::strncpy(folderBuffer, folder, kMcsNameSize);
  char stored[kTokenNameMax + 1] = {};
  // Only a name given without a folder is tried as a system name; if it is one, its token text in
  // stored replaces the typed name for the search.
  const bool systemName = !explicitFolder && NameToTokenText(name, stored);
  if (systemName) {
    // In a text holding rSolve the sequence names are its unknowns, not the
    // sequence application's stored terms.
    if ((CasSysVarSwitch() || CasRSolveParsed()) && IsSequenceToken(TokenRead(stored))) {
      *code = kCodeNotFound;
      return nullptr;
    }
    MbStrCopyField(nameBuffer, kMcsNameSize, stored);
  } else {
    MbStrCopyField(nameBuffer, kMcsNameSize, name);
  }
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const int found = McsFindResolvedVariable(folderBuffer, nameBuffer, &type, &data, &size);
  // A positive result is a failure and a negative one a variable found as local. On failure an
  // explicit folder gives 48, a system name 33 and any other name 1.
  if (found > 0) {
    *code = explicitFolder ? kCodeFolderMissing : systemName ? kCodeUnusable : kCodeNotFound;
    return nullptr;
  }
  *local = found < 0;
  switch (type) {
    case kMcsTypeNumber: {
      ExprNode* t = size >= 12 ? NumberTree(ReadDecimal(data), code) : nullptr;
      // Data too short for its type leaves *code at 0, so it is set here; a code NumberTree has
      // already chosen is kept.
      if (!t && *code == 0) *code = kCodeUnusable;
      return t;
    }
    case kMcsTypeComplex: {
      ExprNode* t = size >= 24 ? ComplexTree(data, code) : nullptr;
      if (!t && *code == 0) *code = kCodeUnusable;
      return t;
    }
    case kTypeText:
      return TextTree(data, size);
    case kMcsTypeList:
      // Lists and matrices are read again element by element through the two name buffers, so data
      // and size play no part.
      return ListTree(folderBuffer, nameBuffer, code);
    case kMcsTypeMatrix:
      return MatrixTree(folderBuffer, nameBuffer, code);
    case kTypeExpression:
      return ExpressionTree(data, size);
    case kTypeProgram:
    case kTypeFunction:
      *code = kCodeProgram;
      return nullptr;
    default:
      *code = kCodeWrongType;
      return nullptr;
  }
}

// Recalls the tree, then writes it in stored form into a block of exactly the measured size. The
// block is not freed here, so it passes to the caller; null comes back with *code set.
uint8_t* CasRecallVariable(const char* name, const char* folder, int* code, bool* local) {
  ExprNode* tree = CasRecallVariableTree(name, folder, code, local);
  if (*code != 0 || !tree) return nullptr;
  const int size = CasStoredExprSize(tree);
  if (size == 0) {
    *code = kCasMemory;
    return nullptr;
  }
  auto* image = static_cast<uint8_t*>(CasAlloc(static_cast<size_t>(size)));
  // CasStoreExpr gets the address of tree and may therefore change it, so the tree is freed only
  // afterwards, through the same variable.
  CasStoreExpr(&tree, image, size);
  CasFreeTree(tree);
  return image;
}
