// Verify's one engine entry: a line of a derivation, or a command built from two
// lines, evaluated with the one-letter names, x and y kept symbolic, and the result
// judged by its op.
#pragma once

#include <string>

// What the entry answers beside its code.
struct CasVerifyAnswer {
  // Judge modes 1 and 2: "0" for TRUE (and, in judge mode 1, for a list or matrix of
  // zeros), otherwise the result's linear text. Empty in judge mode 0 and on failure.
  std::string text;
  // The line is a list or a matrix, or (with flag 0) holds a with-condition: the
  // caller's skip-judge flag is to be set.
  bool skipJudge = false;
};

// Evaluates text (linear command text in the handheld character set) under a guarded
// level of the engine. judgeMode 0 tests one line, 1 and 2 evaluate a judging command;
// verifyMode 0 complex, 1 real, 2 real with positive names; flag 1 declares every name
// real and positive in verify mode 2, flag 2 replaces every name by its absolute value
// there, flag 0 notes a with-condition. Returns 0 or the engine's code: 32 "Invalid
// Data Type" for the ops Verify cannot judge (and for No Solution), 43 "Wrong Argument
// Type" for a line that is no algebraic expression. The names in use, the
// application-call flag and the engine's memory are as before on every exit.
int CasVerifyEvaluate(const char* text, int judgeMode, int verifyMode, int flag, CasVerifyAnswer* answer);
