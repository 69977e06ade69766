// The spreadsheet inside the algebra engine: the table of the sheet's own functions, the
// reference leaf that stands for a cell or a range in a compiled formula, the current
// sheet through which formulas read cells, the evaluation of row, col, count, cellIf and of
// dim over references, and the replacement of references by cell values.
//
// Functions on ExprNode trees work in engine memory and may raise engine errors: they run
// inside a guarded engine call (SprdGuardedCall, CasApplyGuarded). Functions on heap trees
// open their own.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"

struct ExprNode;

// --- The function table ---

struct SprdFunctionEntry {
  const char* name;
  int32_t id;
};
inline constexpr int kSprdFunctionCount = 6;
extern const SprdFunctionEntry SprdFunctionTable[kSprdFunctionCount];

enum SprdFunctionId : int32_t {
  kSprdFnNone = 0,
  kSprdFnCell = 1,
  kSprdFnRange = 2,
  kSprdFnRow = 3,
  kSprdFnCol = 4,
  kSprdFnCount = 5,
  kSprdFnCellIf = 6,
};

// The id of the first table name equal to name, A-Z compared without case; 0 for none.
int SprdLookupFunction(const char* name);
// For a call (op 255 of a name leaf and a list) the id of its name, else 0.
int SprdCallFunctionId(const ExprNode* node);
// For such a call: the argument list (the call node and its name are freed). Any other
// node fails with error 16 (through CasFailWithError).
ExprNode* SprdCallArgs(ExprNode* node);

// --- The reference leaf ---
//
// A name leaf whose eight name bytes are "!" (0x21), the kind (1 cell, 2 range), the first
// cell's column (signed byte) and row (signed 16-bit, big-endian), and for a range the
// second cell's column and row the same way. Negative components are absolute.

inline constexpr uint8_t kSprdRefTag = 0x21;
inline constexpr int kSprdRefCell = 1;
inline constexpr int kSprdRefRange = 2;

// Decoding codes.
inline constexpr int kSprdNotRef = 2;       // not a leaf of the asked kind
inline constexpr int kSprdBadValue = 28;    // a component out of the sheet's range
inline constexpr int kSprdBadRef = 33;      // a zero component ("Invalid Reference")
inline constexpr int kSprdWrongType = 43;
inline constexpr int kSprdArgCount = 45;
inline constexpr int kSprdNotRefArg = 16;   // neither a reference nor a reference function
inline constexpr int kSprdCircular = 75;

// On the eight name bytes of a name leaf (null for no name leaf).
int SprdRefNameKindOfBytes(const uint8_t* name);
// Three bytes (column, row high, row low) to a reference: 28 outside -64..64 or
// -999..999, else 33 for a zero component, else 0.
int SprdDecodeRefBytes(const uint8_t* three, SprdCellRef* ref);

// 0, 1 or 2: the kind of a reference leaf, 0 for any other node.
int SprdRefNameKind(const ExprNode* node);
// Column byte (0 when the packed value is outside the signed 24-bit range), row high, row low.
void SprdEncodeRef(uint32_t packed, uint8_t out[3]);
// New leaves (engine memory); a column outside -128..127 is written as 0.
ExprNode* SprdRefNameFromRef(uint32_t packed);
ExprNode* SprdRefNameFromRange(const SprdCellRange& range);
// 2 unless a one-cell leaf; else the decoding code, with *ref set.
int SprdDecodeRefName(const ExprNode* node, SprdCellRef* ref);
// 2 unless a range leaf; else the code of the first corner that does not decode, else 0.
int SprdDecodeRangeName(const ExprNode* node, SprdCellRef* first, SprdCellRef* second);
// 43 unless a one-cell leaf; 33 when it does not decode; else 0.
int SprdCheckRefName(const ExprNode* node);

// --- The current sheet ---

SprdSheetView* SprdCurrentSheet();
// Returns the previous sheet.
SprdSheetView* SprdSetCurrentSheet(SprdSheetView* sheet);
// The value tree of the cell at the magnitudes of packed (not a copy); null without a
// sheet, a cell or a value.
const CasHeapTree* SprdCellValueAt(uint32_t packed);
// An engine copy of that value; a cell without value but with display text gives a string
// leaf of the text; anything else the integer 0.
ExprNode* SprdCellValueCopyAt(uint32_t packed);

// --- Evaluation ---

// The pre-evaluation hook while a cell value is finished: the value of a call of row, col,
// count or cellIf (its arguments evaluated first), null for every other node.
ExprNode* SprdEvalHook(ExprNode* node);

// Sets the pre-evaluation hook to SprdEvalHook and the dispatch hook to null for its
// lifetime and puts both back after, also when an engine error leaves through it.
class SprdEvalHookScope {
 public:
  SprdEvalHookScope();
  ~SprdEvalHookScope();
  SprdEvalHookScope(const SprdEvalHookScope&) = delete;
  SprdEvalHookScope& operator=(const SprdEvalHookScope&) = delete;

 private:
  ExprNode* (*evalHook_)(ExprNode*);
  ExprNode* (*dispatchHook_)(ExprNode*);
};

// Every reference replaced by the cells' values (ranges by lists of their values), the
// reference functions and dim of references evaluated at once, every other node
// evaluated by its op once its arguments are resolved. Consumes and returns.
ExprNode* SprdRefsToValues(ExprNode* tree);
// Every reference leaf that does not decode becomes error 33; errors among arguments pass
// up. Consumes and returns.
ExprNode* SprdCheckRefs(ExprNode* tree);
// A formula with references evaluated: checked, then resolved, under a guarded call of its
// own. The given heap tree stays the caller's; the result is a new heap tree (null for
// null, an error tree on failure).
CasHeapTree* SprdEvalFormula(const CasHeapTree* tree);

// Runs fn on text under a catch level of its own with the break request kept: the result
// comes back as a heap tree; an engine error as the error tree of its code (raised on to
// the caller's level when the caller holds one).
using SprdTextFn = ExprNode* (*)(char* text, void* context);
CasHeapTree* SprdGuardedCall(char* text, SprdTextFn fn, void* context);

// --- Conversions for import, export and statistics ---

inline constexpr int32_t kSprdConvertMatrix = 1;
inline constexpr int32_t kSprdConvertPlain = 2;
inline constexpr int32_t kSprdConvertList = 0;  // and every other kind

// Conversion status: preset by the caller, lowered or raised by the conversion.
inline constexpr int32_t kSprdStatusNothing = 0;  // no usable value
inline constexpr int32_t kSprdStatusEmpty = 1;    // some cells were unusable
inline constexpr int32_t kSprdStatusText = 4;     // some cells hold text

struct SprdConversion {
  int32_t kind = kSprdConvertList;
  int32_t status = 0;
};

// Each reference leaf of tree converted by context's kind, under a guarded call; the
// given tree stays the caller's. Null for null.
CasHeapTree* SprdSubstituteRefs(const CasHeapTree* tree, SprdConversion* context);
