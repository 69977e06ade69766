// Variables in the engine: recall from the store, the table of names in use,
// scopes, user-function calls and "ans".
#pragma once

#include <cstdint>

struct ExprNode;

// Evaluator handlers; each takes its node and returns the tree that replaces it.
ExprNode* CasEvalVariable(ExprNode* name);
ExprNode* CasEvalUserCall(ExprNode* call);
ExprNode* CasEvalOp116(ExprNode* scope);
ExprNode* CasEvalOp117(ExprNode* scope);
ExprNode* CasEvalAns(ExprNode* ans);

ExprNode* CasEvalElement(ExprNode* node);  // CasElement without column 0

// --- Recall ---

// Replaces a name leaf in *node by its value (the leaf freed); false when the
// name stays (in use, not found, raw results).
bool CasRecallVariableValue(ExprNode** node);
// Prepares a recalled value and evaluates it with its own name in use; a
// value holding the name itself or a call comes back unevaluated.
ExprNode* CasEvalRecalledValue(ExprNode* value, const ExprNode* name);
// Trigonometric arguments brought to radians, decimals made fractions, held
// values released, the imaginary-unit name made the complex i, -1 times
// infinity made minus infinity. Takes the tree and returns it.
ExprNode* CasPrepareRecalled(ExprNode* tree);
// Writes value as an expression variable: 0, 47 locked or protected, 4 any
// other failure. The first takes value and resolves the folder; the second
// copies value into the given folder.
int CasStoreValueAs(ExprNode* value, const char* name);
int CasStoreValueInFolder(const ExprNode* value, const char* name, const char* folder);

// The value of a variable as a tree. *code: 0 found, 1 not found (the name
// stays symbolic), else an engine code (8 a program or function, 33 a system
// variable that is missing or an unusable value, 48 missing in an explicit
// folder, 58 a type the engine does not read). *local: found in the current
// local folder. folder may be null or empty for the search order.
ExprNode* CasRecallVariableTree(const char* name, const char* folder, int* code, bool* local);
// The same as a stored-expression image in engine memory (null unless *code is 0).
uint8_t* CasRecallVariable(const char* name, const char* folder, int* code, bool* local);

// --- Scopes, answer, calls, element ---

// Takes t and the name leaf: when the name's entry goes away and t holds it,
// its own value is substituted back and t re-evaluated where it changed.
ExprNode* CasReleaseScopedName(ExprNode* t, ExprNode* name);
// The previous result, read from the text variable "Answer" of "@APLWORK".
ExprNode* CasLoadAnswer();
// Replaces "Answer" by text; the store's code.
int CasStoreAnswerText(const char* text);
// The text of "Answer" (cut at capacity - 1 bytes, terminated); "" when there is none.
void CasAnswerText(char* out, int capacity);
// Folder and name of a call's target (a name, a derivative mark or a
// "folder\name" text) and the key "folder$name" (or the name). Buffers: key
// 19 bytes, folder and name 9. 2 for a folder or name longer than 8 bytes.
int CasSplitCallName(const ExprNode* target, char* key, char* folder, char* name);
// Applies a function or program variable to args (taken, a list); node (taken)
// is the call, returned marked evaluated when no such variable exists.
ExprNode* CasCallUserFunction(const char* folder, const char* name, ExprNode* node, ExprNode* args, const char* key,
                              bool direct);
// element(source, index), (source, row, column), or with a fourth argument
// the value to put there. allowZero accepts a column 0 (a list index).
ExprNode* CasElement(ExprNode* node, bool allowZero);

// --- Names in use ---

constexpr int kCasVarLockEntries = 52;
constexpr int kCasVarLockEntrySize = 20;

// Enters text (a name, or "folder$name" for a function call) or raises its
// count; 4 is raised when the count would pass 255 or the table is full.
void CasVarLockAdd(const char* text);
// Lowers the count; true when the entry went away (the later ones move up).
bool CasVarLockRemove(const char* text);
bool CasVarInUse(const char* text);
// The name of a name leaf is not in use.
bool CasVarNameFree(const ExprNode* leaf);
// Clears the missing-letter flags, and the table.
void CasVarLockClear();
// A name leaf: a reserved name gives error node 35, otherwise the name is
// added and null comes back. Other leaves: null.
ExprNode* CasLockVarName(const ExprNode* leaf);
void CasUnlockVarName(const ExprNode* leaf);
void CasUnlockAndFree(ExprNode* leaf);
// A command or system-variable name, which no variable may take.
bool CasIsReservedName(const char* text);
// The entry text at index (empty past the used ones) and its count, for tests.
const char* CasVarLockEntry(int index, int* count);
// The missing-letter flag of a one-letter name.
bool CasMissingLetter(char letter);
void CasSetMissingLetter(char letter);

// The whole table, saved and emptied around a program call and put back after.
struct CasVarLockSnapshot {
  uint8_t table[kCasVarLockEntries][kCasVarLockEntrySize];
};
void CasVarLockSave(CasVarLockSnapshot* out);
void CasVarLockRestore(const CasVarLockSnapshot& saved);
