// The graph function store: 100 slots of function variables in "system", their names, the
// attribute word, lookup and deletion.
#pragma once

#include <cstdint>

// How a slot is graphed (also the graph editor's type commands).
enum GraphType : uint16_t {
  kGraphTypeY = 3123,            // y = f(x)
  kGraphTypeParametric = 3124,   // xt, yt
  kGraphTypePolar = 3125,        // r =
  kGraphTypeX = 3126,            // x = f(y)
  kGraphTypeYGreater = 3127,
  kGraphTypeXGreater = 3128,
  kGraphTypeYLess = 3129,
  kGraphTypeXLess = 3130,
  kGraphTypeYGreaterEqual = 3131,
  kGraphTypeXGreaterEqual = 3132,
  kGraphTypeYLessEqual = 3133,
  kGraphTypeXLessEqual = 3134,
  kGraphTypeShade = 3199,
};

inline constexpr int kGraphSlotCount = 100;  // slot = sheet x 20 + line
inline constexpr int kGraphFuncNameSize = 12;
inline constexpr uint8_t kFunctionType = 72;

// FunctionRecord: u32 0, u32 text size, u32 3, the 4-byte attribute word, then the parameter
// text, a zero, the body tokens, a zero, padded to a multiple of 4.
inline constexpr uint32_t kFunctionRecordHeader = 16;
inline constexpr uint32_t kFunctionRecordAttr = 12;

// GraphFuncAttr: bytes 0-1 the GraphType in memory byte order, byte 2 the line style, byte 3
// selected.
struct GraphFuncAttr {
  uint8_t bytes[4];
};

// out (at least 12 bytes) = the type's name prefix and, when slot is not 0, the slot number;
// the empty text for an unknown type.
char* GraphFuncName(char* out, int type, int slot);
// Appends the type's relation text ("=", ">", "<", or a two-byte relation) to text.
char* GraphFuncAppendRelation(char* text, int type);

// The body of a function record of size bytes, null when the record is damaged: shorter than
// its header, a text size that runs past the variable, or a parameter text or body that ends
// inside the variable without its zero.
const char* GraphFuncRecordBody(const uint8_t* data, uint32_t size);

// Finds the function variable name in "system" with an intact record: its body and attribute
// word (either output may be null). False, outputs untouched, when it is missing or damaged.
bool GraphFuncFindBody(const char* name, const char** body, GraphFuncAttr* attr);

// 1 when slot holds a function: the bodies of its main name (yN, xN, rN, the shade name or
// xtN, the first found) and of ytN (null when absent) and the attribute word of the last found.
// Otherwise 0, both bodies null and the attribute zero. The bodies point into main memory and
// stay valid until it next changes.
int GraphFuncLookup(int slot, const char** body, const char** ytBody, GraphFuncAttr* attr);

// Deletions in "system" (a missing variable is no error):
// yN, xN, rN and the shade name.
void GraphFuncDeleteMain(int slot);
// Those and xtN and ytN.
void GraphFuncDeleteSlot(int slot);
// The main names and xtN.
void GraphFuncDeleteForMain(int slot);
// The main names and ytN.
void GraphFuncDeleteForYt(int slot);
