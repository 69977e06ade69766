// The 3D graph function store: 100 slots of z or parametric (Xst, Yst, Zst) function variables
// in "system", and the default sheet names of "Sheet3D".
#pragma once

#include "apps/graph/graph_functions.h"

enum Graph3DType : uint16_t {
  kGraph3DTypeZ = 3123,           // z = f(x, y)
  kGraph3DTypeParametric = 3124,  // x = X(s, t), y = Y(s, t), z = Z(s, t)
};

inline constexpr int kGraph3DNameSize = 16;

// out (at least 7 bytes for slots 1 to 100) = "z" and the slot number, or "Xst" and the number for type 3124.
char* Graph3DFunctionName(int slot, char* out, int type);

// 1 when the slot holds a function with an intact record: for a z variable body1 is its body
// and body2, body3 null; otherwise the bodies of Xst, Yst and Zst (each null when missing).
// attr receives the word of each variable found, the last one winning. Otherwise 0 with byte 3
// of attr cleared and its other bytes as the caller left them. The bodies point into main
// memory and stay valid until it next changes.
int Graph3DReadFunction(int slot, const char** body1, const char** body2, const char** body3, GraphFuncAttr* attr);

// Deletes the z, Xst, Yst and Zst variables of the slot; the result of the last deletion.
int Graph3DDeleteFunction(int slot);

// out (at least 17 bytes) = the default name of sheet 1 to 5: message 774 and the number.
char* Graph3DDefaultSheetName(int sheet, char* out);
