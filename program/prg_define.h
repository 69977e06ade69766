// The commands Local and Define, and the head of a call ("name(") that they
// and program-call statements read.
#pragma once

#include "numtext/prg_services.h"

// A name (an optional folder, "\", the name; at most 16 bytes) directly
// followed by "(" at the start of the statement text (length bytes): *found
// 1, the name in *name and the offset of the "(" in *head. Text that is no
// such head (an operator before any "(") gives 0 with *found 0; a reserved
// name 35, a malformed or long one 38, the folder "system" 109.
int PrgParseCallHead(const char* text, int length, PrgVarName* name, int* head, int* found);

// Local a,b,...: each name is created in the innermost local level as a
// number unless it stands there already; an empty name gives 2.
int PrgLocal(const char** position);
// Define f(x,...)=body: the function written into the write folder of f
// (PrgWriteFunction); the editors are told of it, failed or not.
int PrgDefine(const char** position);
