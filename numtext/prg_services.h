// The program interpreter's services that program text conversion and the
// communication commands call. The interpreter sits above numtext: it
// installs these hooks at start-up (PrgInstallTextServices in program/);
// tests install the interpreter's or doubles. With none installed each
// service fails with 4 "Insufficient Memory".
#pragma once

#include <cstdint>

// A parsed variable reference, as the interpreter's argument reader fills it.
struct PrgVarName {
  char folder[9];   // zero padded; empty when the text gave none
  char name[9];     // zero padded; a system variable's two-byte token
  uint8_t kind;     // see PrgVarNameKind
  uint32_t index1;  // first index, from 1
  uint32_t index2;  // second index, from 1
};

enum PrgVarNameKind : uint8_t {
  kPrgVarPlain = 0,
  kPrgVarSystem = 1,         // a system variable named by its token
  kPrgVarSystemList = 2,     // element [i] of a system list
  kPrgVarSystemMatrix = 3,   // element [i,j] of a system matrix
  kPrgVarCommandName = 4,    // a command or function name, kept as its token text
  kPrgVarListElement = 5,    // element [i] of a list variable
  kPrgVarMatrixElement = 6,  // element [i,j] of a matrix variable
  kPrgVarLiteral = 7,        // a literal list or matrix
};

// Argument flags of the argument readers.
constexpr uint8_t kPrgArgPresent = 0x01;
constexpr uint8_t kPrgArgLast = 0x10;

constexpr int kPrgErrInsufficientMemory = 4;

struct PrgTextServices {
  // Converts the comma-separated parameter names of length bytes into their
  // normal forms, separated by commas and terminated, into out (at least
  // length + 1 bytes). 0, or 45 for more than 99 names, or a name's code.
  int (*convertParamList)(const char* text, int length, char* out) = nullptr;
  // Reads the next argument at *position as a variable name in name mode
  // mode; *position moves to the argument's end. 0 or an error code.
  int (*getArgumentName)(const char** position, PrgVarName* name, uint8_t* flags, int mode) = nullptr;
  // Writes a function variable of type 72 from a parameter text and a
  // converted body (lengths without terminators), with the 4-byte value of
  // its field at offset 12; program flag 1 skips the body's evaluation.
  int (*writeFunction)(const char* folder, const char* name, const char* parameters, const char* body,
                       int parameterLength, int bodyLength, uint32_t value, int programFlag) = nullptr;
  // Checks that no argument follows at *position.
  int (*parseNoArgument)(const char** position) = nullptr;
};

// Installs the services (copied); null removes them.
void PrgSetTextServices(const PrgTextServices* services);
// The installed services; every member is non-null (absent ones fail).
const PrgTextServices& PrgServices();
