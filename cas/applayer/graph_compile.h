// Graph functions compiled once into stored expression images that the graph
// windows evaluate at every plotted point. The graph variables x, y, t, s and
// theta stay names; every other name takes its stored value.
#pragma once

#include <cstdint>
#include <string>

#include "cas/applayer/heap_tree.h"

// The image of the text's function in one block from allocate, or null with
// *code: 2 the text holds LU or QR, 4 no block (or an image above 0xFFFF
// bytes), parser and engine codes as they come.
uint8_t* CasCompileGraphText(const char* text, CasAllocFn allocate, int* code);
// As CasCompileGraphText, the function evaluated; a list-valued function
// gives the image of its element n (1 and up). n = -1 checks that the
// function can be plotted: 16 when its value is an error (or a result such as
// No Solution) or a "with" condition does not bound x, 65 when a name other
// than x is left.
uint8_t* CasCompileGraphElement(const char* text, CasAllocFn allocate, int* code, int n);

// The 3D graph's entries. A function text parsed, under the engine's guard, into its stored
// image in one block from allocate (the graph variables stay names); null with *code.
uint8_t* CasParseTextToStored(const char* text, CasAllocFn allocate, int* code);
// Empties the table of named values that the direct numeric evaluation reads.
void CasQuickValuesReset();
// Side 1 of an equation text: what follows its first "=" at bracket depth 0 outside quotes;
// side 0 what precedes it. A text without such an "=" is its own side. out holds the side
// (it may be text itself).
void CasEquationSide(const char* text, int side, std::string* out);
