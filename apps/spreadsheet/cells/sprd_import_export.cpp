// Export of a range through the reference conversion and the engine's stores; import of an
// evaluated text into cells.
#include "apps/spreadsheet/cells/sprd_import_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/app_store.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_handle.h"
#include "cas/core/stored_expr.h"
#include "cas/core/variables.h"
#include "storage/mcs_image.h"

namespace {

// Moves data between cells and the engine's variables. An export compiles the range's text,
// replaces the references in it, turns the tree into a stored image and files it as a list, matrix
// or other value, chosen by the root of the converted tree and not by kind. An import evaluates a
// text to one heap tree and spreads it from the starting cell, a list downwards and a matrix by
// rows and columns, with WriteOne filling the single cells.
constexpr int kImportFailed = 1623;
constexpr int kUndefined = 201;
constexpr uint8_t kListTokenBase = 0x5C;  // list n is the token 0xE4, 0x5C + n

// The stored expression of a tree, empty when it cannot be made or passes 0xFFFF bytes.
std::vector<uint8_t> StoredImage(const CasHeapTree* tree) {
  std::vector<uint8_t> image;
  if (!tree) return image;
  CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
  if (!copy) return image;
  // The copy is handed over to the guarded call, and only the tree that comes back is released
  // below. The lambda captures nothing, so the output vector travels through the argument pointer.
  CasHeapTree* status = CasApplyGuarded(copy, &image, [](ExprNode* t, void* argument) {
    auto* out = static_cast<std::vector<uint8_t>*>(argument);
    const int size = CasStoredExprSize(t);
    if (size > 0) {
      out->assign(static_cast<size_t>(size), 0);
      CasStoreExpr(&t, out->data(), size);
    }
    return t;
  });
  // An error can strike after the buffer was sized, so a half-made image is dropped and the caller
  // sees it as empty.
  if (!status || CasHeapRootOp(status) == kOpError) image.clear();
  if (status) CasFreeTreeWith(status, CasHeapRelease);
  return image;
}

// Carries the variable's name and folder into the guarded callback and the store's result code
// back out.
struct NamedStore {
  const char* name;
  const char* folder;
  int code;
};

// "list1" to "list6" (any case) to the token of the system list; 0 for any other name.
int ReservedList(const char* name) {
  // List3 folds to list3 and gives 3, from which the export builds the token bytes 0xE4 and 0x5F;
  // list7 and list10 give 0 and keep their own name and folder.
  if (std::strlen(name) != 5) return 0;
  char lower[6] = {};
  for (int i = 0; i < 5; ++i) lower[i] = static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
  if (std::strncmp(lower, "list", 4) != 0 || lower[4] < '1' || lower[4] > '6') return 0;
  return lower[4] - '0';
}

// Unescapes a string's text: a backslash takes the next character as it is.
std::string Unescaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    // A backslash at the very end has nothing to take and is kept as a character.
    if (*p == '\\' && p[1]) ++p;
    out.push_back(*p);
  }
  return out;
}

// An undefined value comes in two shapes: its own root operator, or an error node with code 201.
bool IsUndefined(const CasHeapTree* value) {
  const int op = CasHeapRootOp(value);
  return op == kOpUndefinedName || (op == kOpError && SprdHeapErrorCode(value) == kUndefined);
}

// Decides whether an imported value must become a formula: it holds a reference, or a name that
// reads as a reference or as a spreadsheet function.
bool RefersToCells(const CasHeapTree* tree) {
  return SprdContainsRef(tree) || SprdHeapAnyNode(tree, [](const ExprNode* node) {
           if (CasHeapOp(node) != kOpName) return false;
           const uint8_t* bytes = CasHeapNameBytes(node);
           // The name may fill all 8 bytes, so the zeroed larger buffer supplies the terminator.
           char text[12] = {};
           std::memcpy(text, bytes, 8);
           return SprdRefNameKindOfBytes(bytes) != 0 || SprdLookupFunction(text) != kSprdFnNone;
         });
}

}  // namespace

// --- Export ---

SprdExportJob::~SprdExportJob() {
  if (tree) CasFreeTreeWith(tree, CasHeapRelease);
}

// The checks run in a fixed order: memory first, then size, then the conversion's own failures, so
// a too-large range that also contains strings reports its size. On success the status left by the
// conversion stands, which lets a partial export be stored and still be reported as partial.
int SprdExportJob::Run() {
  ExprHandle compiled;
  const MbString rangeText = source.ToText();
  const int code = SprdCompileFormula(rangeText.Text(), &compiled, nullptr);
  if (code != 0 || compiled.IsEmpty() || CasHeapRootOp(compiled.GetTree()) == kOpError) {
    status = kSprdExportFailed;
    return status;
  }
  SprdConversion conversion;
  conversion.kind = kind;
  conversion.status = status;
  // A second Run on the same job would otherwise leak the tree of the first.
  if (tree) CasFreeTreeWith(tree, CasHeapRelease);
  tree = SprdSubstituteRefs(compiled.GetTree(), &conversion);
  status = conversion.status;
  const std::vector<uint8_t> image = StoredImage(tree);
  const auto size = static_cast<uint32_t>(image.size());
  uint32_t total = 0;
  uint32_t used = 0;
  uint32_t free = 0;
  McsGetMemoryUsage(&total, &used, &free);
  if (size >= free) return status = kSprdExportMemory;
  // An empty image means the tree had no stored form; it shares the answer of one above the limit.
  if (size == 0 || size > static_cast<uint32_t>(kSprdExportLimit)) return status = kSprdExportTooLarge;
  if (status == kSprdExportFailed || status == kSprdExportText) return status;
  const int op = CasHeapRootOp(tree);
  if (op == kOpName || op == kOpError || op == kOpNone) return status = kSprdExportFailed;
  int stored;
  if (op == kOpList) {
    const int reserved = ReservedList(name.Text());
    if (reserved) {
      const char token[3] = {static_cast<char>(0xE4), static_cast<char>(kListTokenBase + reserved), 0};
      stored = CasApiStoreListVar("system", token, image.data(), false);
    } else {
      stored = CasApiStoreListVar(folder.Text(), name.Text(), image.data(), false);
    }
  } else if (op == kOpMatrix) {
    stored = CasApiStoreMatrixVar(folder.Text(), name.Text(), image.data(), false);
  } else {
    // The code starts at 4, so a failed clone or a callback that never reaches the store counts as
    // a failed export.
    NamedStore store{name.Text(), folder.Text(), 4};
    CasHeapTree* copy = CasCloneHeapTree(tree, CasHeapAllocate);
    CasHeapTree* result = copy ? CasApplyGuarded(copy, &store, [](ExprNode* t, void* argument) {
      auto* s = static_cast<NamedStore*>(argument);
      s->code = CasStoreValueInFolder(t, s->name, s->folder);
      return t;
    }) : nullptr;
    if (result) CasFreeTreeWith(result, CasHeapRelease);
    stored = store.code;
  }
  if (stored != 0) status = kSprdExportFailed;
  return status;
}

// --- Import ---

int SprdImportJob::Run() {
  if (!sheet) return kImportFailed;
  int code = 0;
  CasHeapTree* value = CasEvaluateTextToHeap(text.Text(), CasHeapAllocate, &code);
  if (!value) return code != 0 ? code : kImportFailed;
  // The written area starts as the single starting cell and WriteOne only widens it.
  lastRow = row;
  lastColumn = column;
  int result = 0;
  const int op = CasHeapRootOp(value);
  // An engine error ends the import with its code and an undefined result with 201, both before a
  // cell is touched.
  if (const int error = SprdHeapErrorCode(value); op == kOpError && error != 0 && error != kUndefined) {
    result = error;
  } else if (IsUndefined(value)) {
    result = kUndefined;
  } else if (op == kOpList) {
    WriteLine(value, row);
  } else if (op == kOpMatrix) {
    std::vector<CasHeapTree*> lines;
    SprdHeapArgCopies(value, &lines);
    for (size_t i = 0; i < lines.size(); ++i) {
      const int r = row + static_cast<int>(i);
      if (r > kSprdRows) {
        sheet->errorMessage = kSprdMsgOutside;
        break;
      }
      std::vector<CasHeapTree*> elements;
      SprdHeapArgCopies(lines[i], &elements);
      for (size_t j = 0; j < elements.size(); ++j) {
        const int c = column + static_cast<int>(j);
        // Only the rest of this matrix row is dropped; later rows still write their columns that
        // fit. The result stays 0 and the sheet's message tells of the cut.
        if (c > kSprdColumns) {
          sheet->errorMessage = kSprdMsgOutside;
          break;
        }
        WriteOne(elements[j], r, c);
      }
      SprdFreeHeapTrees(&elements);
    }
    SprdFreeHeapTrees(&lines);
  } else {
    WriteOne(value, row, column);
  }
  CasFreeTreeWith(value, CasHeapRelease);
  written1 = SprdCellRef(row, column);
  written2 = SprdCellRef(lastRow, lastColumn);
  return result;
}

// Writes a list down the starting column, element i going to startRow + i, and stops at the first
// cell off the sheet.
void SprdImportJob::WriteLine(const CasHeapTree* list, int startRow) {
  std::vector<CasHeapTree*> elements;
  SprdHeapArgCopies(list, &elements);
  for (size_t i = 0; i < elements.size(); ++i) {
    const int r = startRow + static_cast<int>(i);
    if (r > kSprdRows || column > kSprdColumns) {
      sheet->errorMessage = kSprdMsgOutside;
      break;
    }
    WriteOne(elements[i], r, column);
  }
  SprdFreeHeapTrees(&elements);
}

// Sets one cell from one value, picking the text and the mode passed to SetCellText: 1 for strings
// and blanks, 2 for formulas, 0 for the rest.
void SprdImportJob::WriteOne(const CasHeapTree* given, int r, int c) {
  lastRow = static_cast<int16_t>(std::max<int>(lastRow, r));
  lastColumn = static_cast<int16_t>(std::max<int>(lastColumn, c));
  const CasHeapTree* value = given;
  std::vector<CasHeapTree*> rows;
  std::vector<CasHeapTree*> elements;
  // A one-by-one matrix is unwrapped, so [[5]] inside a list lands as 5. The counts are tested
  // before copying, and value may then point into elements, which must live until the cell is set.
  if (CasHeapRootOp(given) == kOpMatrix && CasHeapArgCount(CasHeapRoot(given)) == 1 &&
      SprdHeapArgCopies(given, &rows) && rows.size() == 1 && CasHeapArgCount(CasHeapRoot(rows[0])) == 1 &&
      SprdHeapArgCopies(rows[0], &elements) && elements.size() == 1) {
    value = elements[0];
  }
  // An undefined element blanks its cell instead of failing the whole import.
  if (IsUndefined(value)) {
    sheet->SetCellText(r, c, "", 1);
  } else if (RefersToCells(value)) {
    MbString formatted;
    SprdFormatCellTextClearingKeep(value, &formatted, 0);
    std::string formula = "=";
    formula += formatted.Text();
    sheet->SetCellText(r, c, formula.c_str(), 2);
  } else if (CasHeapRootOp(value) == kOpString) {
    const char* s = CasHeapText(value, CasHeapRoot(value));
    sheet->SetCellText(r, c, Unescaped(s ? s : "").c_str(), 1);
  } else {
    MbString formatted;
    SprdFormatCellTextClearingKeep(value, &formatted, 0);
    sheet->SetCellText(r, c, formatted.Text(), 0);
  }
  // Both vectors are released whatever point the unwrapping test reached, since it may have filled
  // one and then failed.
  SprdFreeHeapTrees(&elements);
  SprdFreeHeapTrees(&rows);
}
