// Program, text and function variables made from plain texts (a body and a
// parameter list): room check, a trial conversion in "@APLWORK", the real
// variable, and the byte operations on a variable's text part.
#pragma once

#include <cstdint>

// Kinds a caller asks for.
enum PrgStoreKind : int {
  kPrgStoreProgram = 0,     // converted, text kept (also any kind above 4)
  kPrgStoreExecutable = 1,  // converted, text removed
  kPrgStoreText = 2,        // text only
  kPrgStoreFunction = 3,    // 3 and 4: a function
  kPrgStoreFunctionAlt = 4,
};

// The interpreter's code for a store error; program/ installs its table.
// With none installed, 0 stays 0 and every other code gives 4.
using PrgMcsErrorMapper = int (*)(int storeCode);
PrgMcsErrorMapper PrgSetMcsErrorMapper(PrgMcsErrorMapper mapper);
int PrgMapStoreError(int storeCode);

// Measures body and parameters (lengths with their terminators; an empty body
// makes both 0) and stores them as PrgStoreProgram does.
int PrgStoreProgramText(const char* folder, const char* name, int kind, const char* body, const char* parameters);

// Stores a variable of the kind; 0 or the interpreter's error code. The target
// is touched only after a trial in "@APLWORK" succeeded; a single-expression
// function goes through PrgTextToFunction instead. *out: the converter's value.
int PrgStoreProgram(const char* folder, const char* name, int kind, const char* body, const char* parameters,
                    uint32_t bodyLength, uint32_t parameterLength, int* out);

// One creation in one folder. An existing variable is kept aside in its
// folder until the new one is complete when memory holds both.
int PrgCreateProgramVariable(const char* folder, const char* name, int kind, uint8_t type, uint32_t field,
                             const char* body, const char* parameters, uint32_t bodyLength, uint32_t parameterLength,
                             int* out);

// A new variable holding one text of n bytes; a store error code.
int PrgCreateTextVariable(const char* folder, const char* name, uint8_t type, uint32_t field, uint32_t n,
                          const char* text);
// Inserts count bytes into / removes count bytes from the text part; store errors
// (0x33 not a program or function, 0x90 offset past the text, 0x17 range past it).
int PrgInsertSourceBytes(const char* folder, const char* name, uint32_t offset, uint32_t count, const char* bytes);
int PrgRemoveSourceBytes(const char* folder, const char* name, uint32_t offset, uint32_t count);

// 1 when memory cannot hold a text of length bytes, replacing a variable of size bytes.
int PrgCheckRoom(uint64_t length, uint64_t size);

// The work name under which an existing variable waits while its replacement is built.
inline constexpr const char* kPrgKeptName = "\xFF" "prgold";
