// Program text conversion: assignments rewritten into the store-arrow form,
// statements converted to token form with control structures compiled into
// internal branch tokens and jump offsets, program and function variables
// converted in place, and token text expanded back into readable text.
//
// Jump offsets are 4 bytes, most significant first: the target's byte offset
// in the variable's data minus the source size P stored at offset 0. Every
// result is a handheld error code (0 success).
#pragma once

#include <cstddef>
#include <cstdint>

#include "numtext/tokreader.h"

// Internal branch tokens of compiled text.
enum PrgInternalToken : uint16_t {
  kPrgTokCondition = 0xE801,  // evaluate the condition that follows
  kPrgTokJumpIfSet = 0xE802,
  kPrgTokJumpIfClear = 0xE803,
  kPrgTokJump = 0xE804,
  kPrgTokForTest = 0xE805,  // followed by the loop variable's name and a terminator
  kPrgTokStep = 0xE806,
  kPrgTokSwitch = 0xE807,
  kPrgTokCase = 0xE808,
  kPrgTokFor = 0xE809,
  kPrgTokSwitchEnd = 0xE80A,
};

constexpr int kPrgContextDepth = 300;   // frames, saved labels, references, definitions
constexpr int kPrgLabelBytes = 12;      // label name: 11 bytes and a terminator
constexpr int kPrgUserLabelMax = 8;     // bytes of a Lbl/Goto name
constexpr uint16_t kPrgStoreArrow = 0xEE0F;     // the character in source text
constexpr uint16_t kPrgTokStoreArrow = 0xE009;  // its token in converted text

// Further error codes of the conversion.
enum PrgTextError : int {
  kPrgErrMemory = 4,          // "Insufficient Memory"
  kPrgErrJump = 5,            // "Incorrect Jump"
  kPrgErrDataType = 32,       // "Invalid Data Type"
  kPrgErrOutsideProgram = 41, // "Invalid Outside Function or Program"
  kPrgErrLabelEnd = 104,
};

struct TokLabel {
  char name[kPrgLabelBytes];
  uint32_t offset;
};

// The state of one conversion; fixed size, emptied by TokContextInit.
struct TokContext {
  struct Frame {
    uint16_t word;   // control word
    uint16_t number;
    uint16_t chain;  // number of its If chain or Switch
  };
  Frame frames[kPrgContextDepth];
  int frameCount;
  Frame current;  // word 0 outside any structure
  uint16_t counter;
  TokLabel references[kPrgContextDepth];  // where a jump offset must be written
  int referenceCount;
  TokLabel definitions[kPrgContextDepth]; // the offset a label stands for
  int definitionCount;
  char exitLabel[9];      // where Break jumps: "_FREE" outside loops and Switch
  char continueLabel[9];  // where Skip jumps
  char savedExit[kPrgContextDepth][9];
  char savedContinue[kPrgContextDepth][9];
  int labelCount;
  bool switchOpen;
  char scratch[10];
  // Added to the statement offsets: for references the converted text's
  // position in the variable's data, for definitions that position less P.
  uint32_t referenceBase;
  uint32_t definitionBase;
};

// Empties the context: names "_FREE", counts 0, bases 0.
void TokContextInit(TokContext* context);

// Rewrites every statement "name:=expression" of the zero-terminated text in
// place into "expression", one ")" per unbalanced "(", the store arrow and the
// name. capacity: bytes of the text's buffer. 110 with the text unchanged when
// the rewritten text and its terminator would not fit; else 0.
int TextRewriteAssignments(char* text, size_t capacity);

// Converts one statement at *text into out (kTokBufferSize bytes); *text
// moves past it. *length receives the statement's converted bytes with its
// terminator, which are also added to *total (the bytes converted before it,
// which place its labels). Program mode: control words compile, every
// statement end ends it; otherwise control words give 41 and ":" stays inside
// the one expression. *ended becomes 1 after the last statement.
int TokStatement(const char** text, char* out, int* length, int* total, bool programMode, int* ended,
                 TokContext* context);

// Rewrites the assignments of a copy of text, then converts it as one
// expression into out (kTokBufferSize bytes, terminated). *length receives the
// byte count without the terminator; *errorPosition (may be null) the byte
// offset in the rewritten text of the item that failed, else 0.
int TextToTokens(const char* text, char* out, int* length, int* errorPosition = nullptr);

// Expands token text into readable text in out (kTokBufferSize bytes, always
// terminated, at most kTokBufferSize - 1 bytes); *length its byte count.
// 110 when the expansion reaches kTokBufferSize bytes.
int PrgDetokenize(const char* tokens, char* out, int* length);

// Kinds of PrgGetText.
enum PrgTextKind : int {
  kPrgTextProgram = 0,     // field 1: a runnable program
  kPrgTextNone = 1,        // no text (source removed, or an unknown field)
  kPrgTextEditorOnly = 2,  // field 0: a program opened in the program window
  kPrgTextFunctionProgram = 3,  // field 2: a program-style function
  kPrgTextFunction = 4,    // field 3: a function written by Define
};

// The text of a program or function variable's data of size bytes: *text the
// text at offset 12 (16 for field 3), *end just past its terminator; 32 for a
// type other than 71 or 72, or when the header or the text runs past size.
int PrgGetText(const uint8_t* data, uint32_t size, int type, const char** text, const char** end, int* kind);

// The same on a variable of the store; 4 when it is missing.
int PrgFindText(const char* folder, const char* name, const char** text, const char** end, int* kind);

// Converts a program or function variable's source text into its converted
// form in place. *unchanged: 1 while the stored text is still only the source.
int PrgTokenizeVariable(const char* folder, const char* name, int* unchanged);

// Converts an expression into a function variable (type 72, field 3) through
// the interpreter's writer and sets its field at offset 12 to value. *size:
// the converted length with its terminator plus the parameter text's length
// plus 17.
int PrgTextToFunction(const char* folder, const char* name, const char* expression, const char* parameters,
                      uint32_t value, int* size);
// The same for a graph function: the writer takes value and the flag 1.
int PrgTextToGraphFunc(const char* folder, const char* name, const char* expression, const char* parameters,
                       uint32_t value, int* size);

// The 32-bit fields at offsets 8 and 12 of a variable's data; 4 when the
// variable is missing or the access fails.
int PrgGetField8(const char* folder, const char* name, uint32_t* value);
int PrgGetField12(const char* folder, const char* name, uint32_t* value);
int PrgSetField12(const char* folder, const char* name, uint32_t value);
// *length: the field at offset 4 less the text at offset 16 and its
// terminator; *size: that text's length plus 17.
int PrgGetBodyLength(const char* folder, const char* name, uint32_t* size, uint32_t* length);
