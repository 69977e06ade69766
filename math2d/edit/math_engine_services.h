// The algebra engine's services that the two-dimensional mathematics calls
// and the toolkit's field services do not offer: one table of function
// pointers that the engine fills at start-up. Without it every entry answers
// as the engine does for a text it cannot read: nothing changes, false, or
// code 2.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

class MbString;
class UiObject;

struct MathEngineServices {
  // Command text into a math tree (a leading "Define " makes a definition);
  // null when nothing results. errorInfo and code may be null.
  NodeRef (*CasEvaluateToMathNode)(const MbString& text, bool standardNumbers, bool showErrors, bool restart,
                                   int32_t* errorInfo, int32_t* code) = nullptr;
  // The text replaced by the printed form of its parse tree: 1, or 0 with the
  // text unchanged.
  int (*CasReformatStringInPlace)(MbString* text) = nullptr;
  // The Standard/Decimal setting: 0 Standard, 1 Decimal.
  int (*CasGetDecimalMode)() = nullptr;
  void (*CasSetDecimalMode)(int mode) = nullptr;
  // The engine's assist switch around an evaluation from an entry line.
  void (*CasAssistSwitchOn)() = nullptr;
  void (*CasAssistSwitchOff)() = nullptr;
  // The flag that tells the interpreter a line of Main's history is being evaluated: a Pause
  // statement is passed over (nobody could resume it from there).
  bool (*CasGetMainEntryFlag)() = nullptr;
  void (*CasSetMainEntryFlag)(bool on) = nullptr;
  // The engine's text work area: opened with a word, and the text a command
  // left there (buffer of kMathWorkTextSize bytes; true when there was one).
  void (*CasSetWorkVar)(int word) = nullptr;
  int (*CasTakeWorkText)(char* buffer) = nullptr;
  // The error text of an engine code into buffer (capacity bytes).
  void (*CasErrorText)(char* buffer, int capacity, int code) = nullptr;
  // Stores a result text as the variable "Answer"; 0 or the engine's code.
  int (*CasStoreAnswerText)(const char* text) = nullptr;
  // The engine's more-solutions flag (its numeric notice): cleared before an
  // entry line is evaluated, set when a result may miss solutions.
  int (*CasMoreSolutionsFlag)() = nullptr;
  void (*CasSetMoreSolutionsFlag)(int on) = nullptr;
  // Makes the result control of the entry boxes (a math edit control of type
  // 89) with its rectangle and id.
  UiObject* (*MakeMathResultControl)(const UiRect& bounds, int16_t id) = nullptr;
};

constexpr int kMathWorkTextSize = 15360;

// Installs the table (every entry replaced); returns the previous one.
MathEngineServices MathSetEngineServices(const MathEngineServices& services);
// The installed table with every missing entry answering as the engine does
// for a text it cannot read.
const MathEngineServices& MathEngine();
