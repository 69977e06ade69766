// Stored expressions: the byte image of a tree kept outside engine memory, its
// writer and reader, and the in-place conversion between the two byte orders.
#pragma once

#include <cstddef>
#include <cstdint>

struct BigInt;
struct ExprNode;

// Image: a 16-bit total size S (a multiple of 4; 0 for no nodes), then the
// node records in prefix order, then padding up to S. Each record is the op
// byte, a 16-bit argument count and the op's payload. Words are little-endian
// (the computer's order) unless the big-endian flag is set (the handheld's).

// Code of an image that is damaged: a size of 1 or 2, a record that runs past
// S, an unknown op, a BigInt length of 0, or a leaf count that disagrees with
// its payload.
constexpr int kCasBadStoredExpr = 33;

// S for the tree (records plus the size word, rounded up to 4); 0 when that
// exceeds 0xFFFF. Recounts composite nodes' argument counts in place.
int CasStoredExprSize(ExprNode* root);
// Bytes of the node's record and every record below it; 0 for null.
unsigned CasStoredNodeSize(ExprNode* node);

// Writes the image of *root into buffer (S bytes, at least 2): the size word
// and, when S > 2, the records from offset 2. Returns buffer. Raises
// kCasBadStoredExpr if the records would not fit in S (S not from
// CasStoredExprSize of the same tree).
uint8_t* CasStoreExpr(ExprNode** root, uint8_t* buffer, int size);
// Writes one node and its subtree at pos, not past end; returns the position
// after it. A null node writes nothing.
uint8_t* CasWriteStoredNode(ExprNode* node, uint8_t* pos, uint8_t* end);

// Reads the tree of an image whose size word is above 2, in the current byte
// order, from offset 2 up to S (the caller's buffer holds S bytes). Raises
// kCasBadStoredExpr for a damaged image and 4 when engine memory runs out.
ExprNode* CasLoadStoredExpr(const uint8_t* image);
// Reads one record and its subtree from *pos, not past end; advances *pos.
ExprNode* CasReadStoredNode(const uint8_t** pos, const uint8_t* end);

// The parts of one record. Writers take the write position and return the
// position after what they wrote; readers advance *pos. Every one raises
// kCasBadStoredExpr rather than touch a byte at or past end. Words and BigInt
// flag bytes follow the byte-order settings.
// Op byte and count word of a node (its argc as it stands).
uint8_t* CasWriteNodeHeader(const ExprNode* node, uint8_t* pos, uint8_t* end);
// Flag byte, length, magnitude and four reserved zero bytes.
uint8_t* CasWriteBigInt(const BigInt* big, uint8_t* pos, uint8_t* end);
// A decimal leaf's bytes 0 to 9 and its exponent word.
uint8_t* CasWriteDecimal(const ExprNode* leaf, uint8_t* pos, uint8_t* end);
// A name leaf's 8 name bytes.
uint8_t* CasWriteName(const ExprNode* leaf, uint8_t* pos, uint8_t* end);
// The text and its terminator (a null text: the terminator alone).
uint8_t* CasWriteText(const char* text, uint8_t* pos, uint8_t* end);
// The records of the node's arguments (as many as its count asks, in order).
uint8_t* CasWriteArgs(ExprNode* node, uint8_t* pos, uint8_t* end);
// A new node (flags 0) of the op and count read; an unknown op is refused.
ExprNode* CasReadNodeHeader(const uint8_t** pos, const uint8_t* end);
// A new BigInt, its flag byte converted; a length of 0 is refused.
BigInt* CasReadBigInt(const uint8_t** pos, const uint8_t* end);
// Twelve decimal bytes into the leaf's payload, the exponent word in memory order.
void CasReadDecimal(ExprNode* leaf, const uint8_t** pos, const uint8_t* end);
// A terminated text copied into engine memory (null for an empty text).
char* CasReadText(const uint8_t** pos, const uint8_t* end);
// The node's count of argument subtrees into its first argument and cell list.
void CasReadArgs(ExprNode* node, const uint8_t** pos, const uint8_t* end);

// The size word in the current byte order.
uint16_t CasStoredSizeWord(const uint8_t* image);
// Op of the root record; 0 when the size word, read in the computer's order,
// is 2 or less.
int CasStoredRootOp(const uint8_t* image);

// Converts an image in place: direction 1 from the handheld's order to the
// computer's, 0 the other way. Returns 0 or an engine code: 4 memory,
// kCasBadStoredExpr for a damaged image, a break code. The image keeps its
// size; a damaged image is refused before any byte is written. Reads and
// writes only the S
// bytes that the size word gives (and, in the Sized form, never more than
// capacity: an image claiming more is refused). Inside an open catch level a
// failure is raised there instead of returned.
int CasConvertStoredExpr(void* image, int direction);
int CasConvertStoredExprSized(void* image, size_t capacity, int direction);

// Installs CasConvertStoredExpr as the store's byte-order converter of
// expression data.
void CasInstallStoredExprConverter();

// Byte-order settings; setters return the previous value.
bool CasSetBigEndian(bool on);
bool CasGetBigEndian();
bool CasSetFromHandheld(bool on);
bool CasGetFromHandheld();

// The front end's rewrite of bound-variable commands (diff, integral, lim,
// product and sum signs) applied to such nodes when they are loaded outside
// the conversion; takes the node and its second argument, returns the node to
// keep. None until the front end installs it.
using CasBoundVarWrap = ExprNode* (*)(ExprNode* node, ExprNode* second);
void CasSetBoundVarWrap(CasBoundVarWrap wrap);
