// Formula compilation: typed text rewritten (ranges into calls of the range function,
// "$" into the absolute-reference character), parsed once by the algebra engine and its
// references turned into reference leaves; the flags the cell record keeps on a compiled
// tree; the refusal of some commands; exponent notation in typed and pasted numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/expr_handle.h"
#include "ui/mb_string.h"

struct ExprNode;

// Flags of a compiled tree's root (the node flags byte).
inline constexpr uint8_t kSprdFlagHasRef = 0x02;   // holds a reference leaf
inline constexpr uint8_t kSprdFlagNumeric = 0x04;  // numeric
inline constexpr uint8_t kSprdFlagFormula = 0x08;  // entered with "="

// Codes of the compiler.
inline constexpr int kSprdSyntax = 2;            // a "$" in a name that is no reference
inline constexpr int kSprdCommandInCell = 1454;  // "Cannot use commands in cells"
inline constexpr int kSprdTextTooLong = 4;       // the engine's code for a text past its work area

// The absolute-reference character and the exponent character, as two bytes.
inline constexpr char kSprdAbsChar[] = "\xED\xEB";
inline constexpr char kSprdExpChar[] = "\xEE\x03";

// Compiles a formula's text (without its "=") into holder; returns 0 or the error code,
// and in *stop (when given) the byte offset of text at which the parser stopped. The
// holder keeps the compiled tree, or the error tree of a parser failure, whatever the
// result.
int SprdCompileFormula(const char* text, ExprHandle* holder, int* stop);
// A text that is one cell reference: 0 and *ref, the decoding code, or 2 when it is none.
int SprdParseRefFormula(const char* text, SprdCellRef* ref);
// A text that is a cell or a range reference: 0 and its corners (a cell as a one-cell
// range), the decoding code, or 2 when it is none.
int SprdParseRangeFormula(const char* text, SprdCellRange* range);

// The text with every range written as text outside strings (A1:B2) turned into
// "(range(cell(c,r),cell(c,r)))", "*" put before it after a letter or a digit. origin
// (when given) receives for each byte of the result the offset of the typed byte it
// comes from, and one more entry for the end.
std::string SprdRewriteRanges(const char* text, std::vector<int>* origin);

// Engine tree: names that are references become reference leaves, calls of cell and range
// whose arguments are valid become reference leaves, a "$" left in a name that is no
// reference makes error 2, and local names may not be references (error 43). Consumes
// and returns.
ExprNode* SprdResolveRefs(ExprNode* tree);

// The root flags of a compiled heap tree: bit 1 when it holds a reference, bit 2 by the
// numeric rule, bit 3 when it is not a numeric tree.
void SprdSetCellFlags(CasHeapTree* tree);
bool SprdContainsRef(const CasHeapTree* tree);
// Numeric leaves and constants, and nodes of ops 12 to 33 whose arguments all are.
bool SprdIsNumericTree(const CasHeapTree* tree);
// 1454 when the tree holds LU, QR, strToExp or a store anywhere, else 0.
int SprdCheckCommands(const CasHeapTree* tree);

// A heap string leaf holding text (the error tree of the engine's code when it fails).
CasHeapTree* SprdTextToStringLeaf(const char* text);

// Every run of digits and points followed by "e" or "E", an optional sign and another run
// gets the exponent character in place of the "e". Returns how many were converted; a
// result that would pass the string's limit leaves it unchanged and returns 0.
int SprdConvertExponents(MbString* text);
// A pasted number in exponent notation (the part before the first TAB or CR, at most 100
// bytes, no two-byte character) is rewritten with the exponent character when that form
// reads as a number. True when the string was replaced.
bool SprdNormalizeNumberText(MbString* text);
