// Expression trees: 16-byte nodes with their argument cells, the leaf kinds,
// and the operations that build, copy, free and rearrange them.
#pragma once

#include <cstdint>

#include "cas/core/cas_memory.h"
#include "numtext/decimal.h"

struct BigInt;

// Node flags.
enum : uint8_t {
  kNodeEvaluated = 0x01,  // the evaluator returns the node unchanged
  kNodeChanged = 0x02,    // changed by substitution, cleared by evaluation
  kNodeNumeric = 0x04,    // the subtree holds no variable name
  kNodeKeep = 0x08,       // a sum kept as is when products are flattened
  kNodeSignMask = 0xF0,   // sign mark of a bounded sine or cosine (1 positive, 2 negative)
};

// Name flags of a name leaf.
enum : uint8_t { kNameReal = 0x01, kNamePositive = 0x02, kNameNegative = 0x04 };

// One block of the 16-byte pool. The 12 payload bytes hold, by op: the first
// argument and the first cell (composite nodes); a BigInt (op 1); a
// DecimalNumber inline (op 2); 8 name bytes, the name flags and 3 zero bytes
// (op 3); a text (op 4). The stored form copies the inline payloads byte for
// byte, so they keep this layout. References are engine-region offsets.
struct ExprNode {
  uint8_t op;
  uint8_t flags;
  int16_t argc;   // arguments; an integer leaf's BigInt length
  union {
    struct {
      CasRef first;  // first argument or payload block
      CasRef rest;   // cell of the second argument, 0 when argc < 2
      uint32_t spare;
    };
    uint8_t payload[12];
  };
};
static_assert(sizeof(ExprNode) == 16, "a node is one block of the 16-byte pool");

// One block of the 8-byte pool: an argument and the next cell.
struct ExprCell {
  CasRef arg;
  CasRef next;
};
static_assert(sizeof(ExprCell) == 8, "a cell is one block of the 8-byte pool");

// Field access through handles.
inline ExprNode* CasFirst(const ExprNode* n) { return CasPtr<ExprNode>(n->first); }
inline ExprCell* CasRest(const ExprNode* n) { return CasPtr<ExprCell>(n->rest); }
inline ExprNode* CasCellArg(const ExprCell* c) { return CasPtr<ExprNode>(c->arg); }
inline ExprCell* CasCellNext(const ExprCell* c) { return CasPtr<ExprCell>(c->next); }
inline BigInt* CasLeafBigInt(const ExprNode* n) { return CasPtr<BigInt>(n->first); }
inline char* CasLeafText(const ExprNode* n) { return CasPtr<char>(n->first); }
inline uint8_t* CasLeafName(ExprNode* n) { return n->payload; }
inline const uint8_t* CasLeafName(const ExprNode* n) { return n->payload; }
inline uint8_t& CasLeafNameFlags(ExprNode* n) { return n->payload[8]; }
DecimalNumber CasLeafDecimal(const ExprNode* n);

// Constructors; arguments passed in become owned by the new node. All raise 4
// when engine memory is exhausted.
ExprNode* CasNewNode(int op, int argc);
ExprNode* CasMakeUnary(int op, ExprNode* a);
ExprNode* CasMakeBinary(int op, ExprNode* a, ExprNode* b);
ExprNode* CasMakeUnaryNumeric(int op, ExprNode* a);
ExprNode* CasMakeBinaryNumeric(int op, ExprNode* a, ExprNode* b);
ExprNode* CasMakeUnaryPlain(int op, ExprNode* a);
ExprNode* CasMakeBinaryPlain(int op, ExprNode* a, ExprNode* b);
ExprNode* CasSetSecondArg(ExprNode* node, ExprNode* b);

// Integer leaves. A special BigInt (nonzero kind) is freed and gives an error
// node: overflow 15, any other kind 201; the Take form raises 15 instead.
ExprNode* CasIntegerFromBigInt(BigInt* big);
ExprNode* CasIntegerFromBigIntTake(BigInt* big);
ExprNode* CasIntegerFromBigIntCopy(const BigInt* big);
ExprNode* CasIntegerFromByte(uint8_t value);
ExprNode* CasIntegerFromShort(int16_t value);
ExprNode* CasIntegerFromInt(int32_t value);

// A decimal leaf holding d as it is (evaluated, numeric).
ExprNode* CasDecimalLeaf(const DecimalNumber& d);
// The node of a decimal by its kind: finite a decimal leaf; TRUE error node
// 246, FALSE 247, undefined 201; the infinities their infinity leaves; an
// error value an error node of its code (0, 3 and 31 become 33).
ExprNode* CasDecimalNode(const DecimalNumber& d);
// A complex number (op 6) of CasDecimalNode(re) and CasDecimalNode(im),
// numeric when both parts are.
ExprNode* CasComplexNode(const DecimalNumber& re, const DecimalNumber& im);
// The integer leaf of d's integer part: below 32768 in magnitude through a
// 16-bit value, else through BigIntFromDecimal (error node 15 when it needs
// more than 254 bytes). A value that is not finite raises its code or 15.
ExprNode* CasIntegerFromDecimal(const DecimalNumber& d);

// Name and string leaves.
ExprNode* CasEmptyNameNode();
ExprNode* CasNameNode(const char* text);
ExprNode* CasLetterNameNode(char ch);
ExprNode* CasNameX();
ExprNode* CasNameY();
ExprNode* CasStringNode(const char* text);
ExprNode* CasStringNodeFromText(const char* text);
ExprNode* CasTextNode(const char* text);

// Copy and free.
ExprNode* CasCopyNodeHeader(const ExprNode* t);
ExprNode* CasCopyTree(const ExprNode* t);
ExprCell* CasCopyCells(const ExprCell* c);
void CasFreeTree(ExprNode* t);
void CasFreeCells(ExprCell* c);
void CasFreeNodeShallow(ExprNode* n);
void* CasTakePayload(ExprNode* leaf);

// Numeric flag rule: ops 0 to 4 keep theirs; op 97 and nodes without
// arguments clear it; otherwise set only when every argument has it.
void CasUpdateNumericFlag(ExprNode* n);

// Argument lists (see the header comment of expr_node.cpp for ownership).
ExprNode* CasGetArg(const ExprNode* n, int k);
void CasSetArgAt(ExprNode* n, int k, ExprNode* t);
ExprCell* CasLastCell(const ExprNode* n);
ExprNode* CasLastArg(const ExprNode* n);
void CasAppendArg(ExprNode* n, ExprNode* t);
void CasPrependArg(ExprNode* n, ExprNode* t);
void CasInsertArgAfter(ExprNode* n, ExprCell* cell, ExprNode* t);
void CasRecountArgs(ExprNode* n);
ExprNode* CasPopFirstArg(ExprNode* n);
ExprNode* CasPopLastArg(ExprNode* n);
void CasRemoveFirstArg(ExprNode* n);
void CasRemoveCell(ExprNode* n, ExprCell* cell);
ExprCell* CasFindPrevCell(const ExprNode* n, const ExprCell* cell);
ExprNode* CasTakeFirstArg(ExprNode* n);
ExprNode* CasDropFirstArg(ExprNode* n);
void CasSplitBinary(ExprNode* n, ExprNode** a, ExprNode** b);
ExprCell* CasDetachArgs(ExprNode* n);
ExprNode* CasDropFirstArgCopy(const ExprNode* n);
ExprNode* CasListPrefix(const ExprNode* n, int k);
ExprNode* CasJoinArgs(ExprNode* n, ExprNode* m);
bool CasHasListArg(const ExprNode* n);
ExprCell* CasFirstArgAndRest(const ExprNode* n, ExprNode** arg);
ExprCell* CasNextArg(const ExprCell* cell, ExprNode** arg);
void CasSetArgSlot(ExprNode* n, ExprCell* cell, ExprNode* t);

// Structural equality of trees: CasTreesEqual in tree_order.h.
ExprNode* CasAddArgUnique(ExprNode* n, ExprNode* t);
ExprNode* CasMergeArgsUnique(ExprNode* n, ExprNode* m);

// Op predicates of one node.
bool CasIsRationalNumber(const ExprNode* n);
bool CasIsRealNumber(const ExprNode* n);
bool CasIsRealConstant(const ExprNode* n);
bool CasIsNumber(const ExprNode* n);
bool CasIsExactNumber(const ExprNode* n);
bool CasIsExactValue(const ExprNode* n);
// An integer leaf, or a decimal leaf holding a finite integral value whose
// exponent is below 999.
bool CasIsIntegerValue(const ExprNode* n);
// True when argument k (0-based, below argc) is an integer leaf or an integral
// decimal leaf; the decimal is then replaced in place by its integer leaf. A
// decimal too large for a big integer stays and answers false.
bool CasArgIsInteger(ExprNode* n, int k);
// Rewrites every integral decimal leaf of t into its integer leaf, and both
// parts of a complex number when both are integral (one integral part alone
// stays decimal). Takes t, returns the tree to use in its place.
ExprNode* CasIntegralDecimalsToInts(ExprNode* t);
bool CasIsInequalityOp(int op);
bool CasIsRelation(const ExprNode* n);
bool CasIsNoSolutionOrIdentity(const ExprNode* n);
bool CasIsRelationResult(const ExprNode* n);
bool CasIsLogicOp(const ExprNode* n);
bool CasIsBinaryLogic(const ExprNode* n);
bool CasIsListRelationOrLogic(const ExprNode* n);

// Texts in engine memory.
int CasStrLen(const char* s);
char* CasStrDup(const char* s);
int CasStrCompare(const char* a, const char* b);
void CasCopyName8(uint8_t* dst, const uint8_t* src);
