// The probability application's simulation: throws of one die, the sum or the product of
// two dice, or draws from a container of up to six kinds of balls, with or without putting
// each ball back. A run counts its outcomes in a frequency table (labels over counts) and
// keeps the first 100 outcomes in a list; both become two-dimensional math through the
// engine's text path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math2d/nodes/math_node.h"

enum ProbMode : uint8_t {
  kProbOneDie = 0,
  kProbDiceSum = 1,
  kProbDiceProduct = 2,
  kProbContainerReplace = 3,
  kProbContainerKeep = 4,
};

inline bool ProbIsContainer(uint8_t mode) { return mode >= kProbContainerReplace; }

inline constexpr int kProbKinds = 6;          // balls "A" to "F"
inline constexpr int kProbMaxTrials = 1000;
inline constexpr int kProbMaxFaces = 20;
inline constexpr int kProbListedOutcomes = 100;

// Engine codes a run ends with.
inline constexpr int kProbErrorBreak = 1;
inline constexpr int kProbErrorRange = 16;
inline constexpr int kProbErrorNotInteger = 43;

// What a run is asked for: the texts as typed, the container's contents.
struct ProbSetup {
  uint8_t mode = kProbOneDie;
  std::string trials = "1";
  std::string faces = "6";
  int32_t balls[kProbKinds] = {1, 0, 0, 0, 0, 0};
  // 1: the table is the shown result, the outcome list its hidden partner; 0: the reverse.
  bool tableFirst = true;
};

// The integer of a typed text: blanks and tabs skipped, then any run of "+" and "-" (each
// "-" flips the sign), then decimal digits. Anything after the digits, or a sign that ends
// the text, sets *error to 43; a value beyond 32 bits sets 16 (it can pass no range check);
// an empty text is 0 without error. *error is left alone on success.
int32_t ProbParseInt(const char* text, int* error);

// 1 to n: the integer part of r * n + 1, r the system generator's next number, computed in
// decimal so that it is what the handheld draws. n = 1 draws nothing. A generator failure
// leaves its code in *error and answers 0.
int32_t ProbRandomInt(int32_t n, int* error);

// A run's outcomes before they are shown.
struct ProbTally {
  std::vector<std::string> labels;    // column labels as command text ("12", "\"A\"")
  std::vector<int32_t> counts;        // one per label
  std::vector<std::string> outcomes;  // the first 100 outcomes as command text
};

// Checks the setup and runs it: 0, or the code the run ended with (43, 16, 1 for a break,
// the generator's code); a failed run leaves *tally empty.
int ProbRun(const ProbSetup& setup, ProbTally* tally);
// The table as a 2-row matrix "[[labels][counts]]" and the list "{...}".
std::string ProbTableText(const ProbTally& tally);
std::string ProbListText(const ProbTally& tally);

// One simulation shown: the table and the list as math nodes, the table into *tableOut when
// the setup's table comes first, else into *listOut (and the list the other way). 0, or the
// run's code with both references left alone.
int ProbSimulate(const ProbSetup& setup, NodeRef* tableOut, NodeRef* listOut);
