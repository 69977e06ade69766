// Trees kept outside engine memory. A heap tree is one block from the caller's
// allocation function holding every node, cell and payload of a tree; each
// reference inside it is a 32-bit offset from the block's start (0 for none)
// and every item starts at a multiple of 4. Engine memory resets leave it
// alone. Only this library reads its bytes, through the accessors below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numtext/decimal.h"

struct ExprNode;

using CasAllocFn = void* (*)(size_t bytes);
using CasReleaseFn = void (*)(void* block);

// The C heap's allocation and release, the functions callers normally pass.
void* CasHeapAllocate(size_t bytes);
void CasHeapRelease(void* block);

// A heap tree: the block's first word is its total size, the second a tag;
// the root's node follows at offset kCasHeapTreeHeader.
struct CasHeapTree;
constexpr uint32_t kCasHeapTreeHeader = 8;
constexpr uint32_t kCasHeapTreeTag = 0x48545245;

// The byte size of the tree's compact image (0 for null). Raises 4 past the
// engine's depth budget or when the image would exceed 2^31 bytes.
uint32_t CasTreeImageSize(const ExprNode* t);
// Writes the image of t into block (zero-filled, large enough) at *position,
// advancing it; references are offsets from block. Name flags are copied only
// with keepNameFlags. Returns the root node's offset (0 for null).
uint32_t CasWriteTreeImage(const ExprNode* t, uint8_t* block, uint32_t* position, bool keepNameFlags);

// A heap tree of the engine tree t (null for null): one block from allocate,
// name flags kept. Null when allocate fails; raises 4 as CasTreeImageSize.
CasHeapTree* CasCopyTreeWith(const ExprNode* t, CasAllocFn allocate);
// Releases the tree's one block; returns 0.
int CasFreeTreeWith(CasHeapTree* tree, CasReleaseFn release);
// A heap copy of a heap tree (one block), null for null or a failed allocation.
CasHeapTree* CasCloneHeapTree(const CasHeapTree* tree, CasAllocFn allocate);

// Reads a heap tree into engine memory node by node. Every offset is checked
// against the block's size: a damaged block raises 33 and nothing outside it
// is read. Raises 4 when engine memory or the depth budget runs out.
ExprNode* CasTreeFromHeap(const CasHeapTree* tree);

// --- Accessors ---
uint32_t CasHeapTreeSize(const CasHeapTree* tree);  // the whole block
// Node at an offset, null for 0 or an offset whose 16 bytes leave the block.
const ExprNode* CasHeapNodeAt(const CasHeapTree* tree, uint32_t offset);
const ExprNode* CasHeapRoot(const CasHeapTree* tree);
int CasHeapRootOp(const CasHeapTree* tree);  // 0 for null
// The argument of a node (0-based), null when missing or out of the block.
const ExprNode* CasHeapArg(const CasHeapTree* tree, const ExprNode* node, int k);
// A node's first argument and the cell of its second; walking the cells.
const ExprNode* CasHeapFirst(const CasHeapTree* tree, const ExprNode* node);
uint32_t CasHeapRestCell(const ExprNode* node);
// Argument of the cell at offset and the next cell's offset; false when the cell leaves the block.
bool CasHeapCell(const CasHeapTree* tree, uint32_t cell, const ExprNode** arg, uint32_t* next);
// The BigInt bytes of an integer leaf (flags, length, magnitude), null when out of the block.
const uint8_t* CasHeapBigInt(const CasHeapTree* tree, const ExprNode* leaf);
// The text of a string leaf ("" without text), null when not terminated inside the block.
const char* CasHeapText(const CasHeapTree* tree, const ExprNode* leaf);
// The op, flags byte and argument count of a node read through the accessors above (0 for null).
int CasHeapOp(const ExprNode* node);
int CasHeapFlags(const ExprNode* node);
int CasHeapArgCount(const ExprNode* node);
// The eight name bytes of a name leaf (not terminated when all eight are used), null for any
// other node.
const uint8_t* CasHeapNameBytes(const ExprNode* leaf);
// The value of a decimal leaf; false (out untouched) for any other node.
bool CasHeapLeafDecimal(const ExprNode* leaf, DecimalNumber* out);
// Replaces the root node's flags byte; false for a null tree.
bool CasHeapSetRootFlags(CasHeapTree* tree, int flags);
// True when some node of the tree has op a, b or c (0 matches nothing).
bool CasHeapContainsOp(const CasHeapTree* tree, int a, int b = 0, int c = 0);
// True when match answers true for the op of some node of the tree.
bool CasHeapContainsMatch(const CasHeapTree* tree, bool (*match)(int op));
