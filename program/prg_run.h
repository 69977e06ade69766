// The statement loop and the token executor: one statement of a program or
// function body, or the statements of a direct text, with the internal
// control tokens run here and every other command through the command table.
// Expressions go to the algebra engine's program entries.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "numtext/prg_services.h"
#include "program/prg_scan.h"

// Value kinds of evaluated text.
enum PrgValueKind : int {
  kPrgValueReal = 1,
  kPrgValueComplex = 2,
  kPrgValueString = 5,
  kPrgValueList = 10,
  kPrgValueMatrix = 12,
  kPrgValueExpression = 18,
};

// Size of a result buffer: the larger of the two result limits.
constexpr int kPrgResultBufferSize = 35840;

// Evaluates the first length bytes of text through the engine's program
// entry: a number into *z (kind 1 real, 2 complex), any other result into
// buffer (kind 5, 10, 12, or 18 for every other expression). approximate: 1
// approximates, 2 approximates when the set-up's item 4 is Decimal. limit:
// the result's size limit. 0 or a result code.
int PrgEvalText(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, int* kind, int approximate,
                int limit);
// PrgEvalText with the limit of direct text.
int PrgEvalTextToValue(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, int* kind, int approximate);

// PrgEvalText with the limit of the entry kind; a stored result is also
// copied into a heap block (*stored, delete[]; null for numbers).
int PrgEvalTextToStored(const char* text, int length, ComplexDecimal* z, uint8_t* buffer, uint8_t** stored, int* kind,
                        int approximate);

// Finds the running program again after variable data moved and sets the
// bounds of its run form; false when it is gone or damaged.
bool PrgRefreshRunBounds();

// A real or complex value made into a stored expression in buffer; a stored
// expression (kind 18) reduced to a number in *z. 7 when too large, 32 for
// other kinds.
int PrgConvertValue(ComplexDecimal* z, uint8_t* buffer, int kind);

// Stores a value into a plain variable named by text (length bytes: an
// optional folder, "\", the name): a real or complex number, a string, a
// list, a matrix or another expression. An expression stored outside a local
// level must not depend on the target (75). inLocalOnly: the target must
// exist in the innermost local level (76 otherwise).
int PrgStoreToName(const char* text, int length, const ComplexDecimal* z, const uint8_t* buffer, int kind,
                   bool inLocalOnly);

// Handlers of the internal control tokens 0xE801 to 0xE80A, in token order:
// the position is just after the token.
int PrgEvalCondition(const char** position, PrgContext* context);
int PrgJumpIfFlag(const char** position, PrgContext* context);
int PrgJumpIfNotFlag(const char** position, PrgContext* context);
int PrgJump(const char** position, PrgContext* context);
int PrgForTest(const char** position, PrgContext* context);
int PrgSkipToStatementEnd(const char** position, PrgContext* context);
int PrgSwitchValue(const char** position, PrgContext* context);
int PrgCaseCompare(const char** position, PrgContext* context);
int PrgForStart(const char** position, PrgContext* context);
int PrgSkipControl(const char** position, PrgContext* context);

// Stop: skips the rest of the statement and answers 122.
int PrgStop(const char** position);
// Return with an optional value, copied into result; 50 in a program.
int PrgReturn(const char** position, uint8_t* result, int mode);
// Pause: records the running program and the position as "prg_kADR" and the
// context as "prg_kCTR" in "@APLWORK" without marking the memory changed,
// and answers 105.
int PrgPause(const char** position, PrgContext* context);
int PrgWait(const char** position);

// Runs the token at *position (its two bytes not yet read).
int PrgExecuteToken(const char** position, PrgContext* context, uint16_t token, uint8_t* result, int mode);

// One statement (modes 1 and 2; 0 or 106 when it completed) or the statements
// of a direct text (mode 0). result: at least kPrgResultBufferSize bytes; it
// receives the value of the last expression statement. *finished is set at
// the program's end, after Return, and at the end of a direct text.
int PrgRunStatements(const char** position, uint8_t* result, PrgContext* context, int mode, int* finished);

// Runs direct text (a command line in run form, ended by 0x00) as statements.
int PrgEvaluateStatements(const char** position, uint8_t* result);

// Runs the program folder\name (type 71) from its first statement to its end:
// 0 when it returned a value (in result), 106 when it completed without one,
// or a result code. *errorLine: the line of the failing statement (from 1),
// 0 without an error.
int PrgRunProgram(const char* folder, const char* name, uint8_t* result, int* errorLine);
// Resumes the run that Pause suspended, from the state recorded in
// "@APLWORK" (removed again): 104, with nothing run, when that state does not
// name a program or its position lies outside the program's body.
int PrgResumeProgram(uint8_t* result, int* errorLine);

// A call's level: PrgPushContext opens the next local level (6 at the 41st)
// and records the caller's context there ("prg_kCTR") and, when position
// lies in the running program's body, that program and position
// ("prg_kADR"). PrgPopContext reads them back (104 when damaged), closes the
// level and makes the recorded program and position current again.
int PrgPushContext(const PrgContext* context, const char* position);
int PrgPopContext(PrgContext* context, const char** position);
// Opens the callee folder\name: a new level with the caller's state, the
// arguments (a stored list, or null for none) bound to its parameters, the
// callee the running program, *position its first statement and *context
// fresh with callKind. A function call (kinds 2, 3) needs a function (32).
// On failure the level is closed again and the caller's state is back.
int PrgOpenProgram(const char** position, const char* folder, const char* name, const uint8_t* argumentList,
                   PrgContext* context, int callKind);
// A statement that is a call of a program variable, "name(arguments)" with
// nothing after the ")": its arguments evaluated as a list into result and
// *pending set. A name that does not exist gives 65; in a function body 107;
// a statement end inside the parentheses 8. A program of the program window
// opens there and its statement is skipped. Anything else is no call (0).
int PrgTryProgramCall(const char** position, uint8_t* result, PrgVarName* callee, int mode, int* pending);

// Runs the user program or function folder\name called from an expression
// with the evaluated argument list (a stored list, replaced by the value):
// one more local level holding the parameters, the body run in function or
// program mode; 0 with a value, 106 for a program that ended without one,
// 45 for an argument count that differs from the parameter count, 6 at the
// 41st level.
int PrgCallUserProgram(const char* folder, const char* name, uint8_t* argumentList);

// Reads a program or function variable's header: mode word, the offset of
// the body in its data, and the data's usable end. 104 for a damaged header.
int PrgReadHeader(const char* folder, const char* name, uint32_t* mode, uint32_t* bodyOffset, uint32_t* textEnd);

// The address of offset in the data of program folder\name, and back: 104
// when it lies outside the program's data.
int PrgProgramPointer(const char* folder, const char* name, const char** pointer, uint32_t offset);
int PrgProgramOffset(const char* folder, const char* name, const char* pointer, uint32_t* offset);
// The line of position in program folder\name (PrgLocateLine from its body start).
int PrgLocateError(const char* folder, const char* name, const char* position, int* line);

// The line (from 1 at the body start) of position in the running program.
int PrgLocateLine(const char* bodyStart, const char* position);

// Called after every program statement, after the window system's queue has
// processed its pending messages; tests install a statement budget here that
// sets the break request.
using PrgStatementHook = void (*)();
PrgStatementHook PrgSetStatementHook(PrgStatementHook hook);

// The Main-entry flag: while set, Pause does nothing.
bool PrgMainEntryFlag();
void PrgSetMainEntryFlag(bool on);
