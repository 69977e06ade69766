/*
 * Simulates dice throws or draws from a container of lettered balls and turns the results into a
 * frequency table and a list of the first outcomes. ProbSimulate calls ProbRun, which parses and
 * checks the setup before a Run object fills the ProbTally trial by trial with numbers from
 * ProbRandomInt. The tally then becomes matrix and list text, which the engine evaluates into math
 * nodes. Failures travel up as non-zero codes, and a failed run leaves the tally empty.
 */
#include "apps/probability/prob_simulation.h"

#include <limits>
#include <utility>

#include "cas/applayer/text_math.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_random.h"
#include "numtext/decimal_round.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "storage/sys_busy_scope.h"

// Reads blanks, then any run of signs, then digits up to the end of the text: "--5" gives 5, while
// "5 " and "-" are refused. Empty text gives 0 without an error, so callers that need a positive
// number must check the range. *error is written only on failure and must be 0 beforehand.
int32_t ProbParseInt(const char* text, int* error) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  bool signs = false;
  for (; *p == '+' || *p == '-'; ++p) {
    signs = true;
    if (*p == '-') negative = !negative;
  }
  // Digits accumulate in 64 bits and stop growing once past the 32-bit range, so any
  // length of digits stays defined and is refused by the range check.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    // The limit is 2147483648, so the last step taken yields at most 21474836489, far inside 64
    // bits and still beyond the range check.
    if (value <= kLimit) value = value * 10 + (*p - '0');
  }
  if (*p != '\0' || (signs && !digits)) {
    *error = kProbErrorNotInteger;
    return 0;
  }
  // Negated before the range check, so that -2147483648 is accepted while 2147483648 is refused.
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    *error = kProbErrorRange;
    return 0;
  }
  return static_cast<int32_t>(value);
}

// Answers the integer part of r * n + 1 for a random r: with r = 0.75 and n = 6 that is 5.5, so 5.
// An r from 0 up to but not including 1 gives 1 to n. The first failing step skips the rest and
// its code goes to *error, which success leaves untouched.
int32_t ProbRandomInt(int32_t n, int* error) {
  if (n == 1) return 1;
  DecimalNumber r;
  DecimalNumber factor;
  DecimalNumber one;
  uint16_t code = BcdRandom(&r);
  if (code == 0) code = BcdFromInt(n, &factor);
  if (code == 0) code = BcdMultiply(&r, &factor);
  if (code == 0) code = BcdFromInt(1, &one);
  if (code == 0) code = BcdAdd(&r, &one);
  if (code == 0) code = BcdIntPart(&r);
  int32_t k = 0;
  if (code == 0) code = BcdToInt(&r, &k);
  if (code != 0) {
    *error = code;
    return 0;
  }
  return k;
}

namespace {

// Parses one field of the setup into *value: 0 or the field's code.
int ReadCount(const std::string& text, int32_t* value) {
  int error = 0;
  *value = ProbParseInt(text.c_str(), &error);
  return error;
}

// The quotes are part of the result, so that the letter stands as a string in the text given to
// the engine: kind 0 makes "A" with its quotes.
std::string Letter(int kind) { return std::string("\"") + static_cast<char>('A' + kind) + "\""; }

// Steps over the trials; the table and the first outcomes filled in.
class Run {
 public:
  Run(const ProbSetup& setup, ProbTally* tally) : setup_(setup), tally_(tally) {}

  int Dice(int32_t trials, int32_t faces) {
    const uint8_t mode = setup_.mode;
    // Six faces give 6 columns for one die, 11 for the sum (2 to 12) and 36 for the product (1 to
    // 36). Products that cannot occur, such as 7, keep a column with count 0.
    const int32_t columns = mode == kProbOneDie ? faces : mode == kProbDiceSum ? 2 * faces - 1 : faces * faces;
    const int32_t first = mode == kProbDiceSum ? 2 : 1;
    for (int32_t c = 0; c < columns; ++c) tally_->labels.push_back(std::to_string(first + c));
    tally_->counts.assign(columns, 0);
    for (int32_t t = 1; t <= trials; ++t) {
      if (int code = Poll()) return code;
      int error = 0;
      const int32_t d1 = ProbRandomInt(faces, &error);
      // The second die is skipped for one die, and also after an error, so the first error is the
      // one reported.
      const int32_t d2 = mode == kProbOneDie || error ? 0 : ProbRandomInt(faces, &error);
      if (error) return error;
      const int32_t value = mode == kProbOneDie ? d1 : mode == kProbDiceSum ? d1 + d2 : d1 * d2;
      // The subtraction maps the smallest value to column 0: a sum of 7 lands in column 5.
      ++tally_->counts[value - first];
      if (t <= kProbListedOutcomes) {
        tally_->outcomes.push_back(mode == kProbOneDie
                                       ? std::to_string(d1)
                                       : "{" + std::to_string(d1) + "," + std::to_string(d2) + "}");
      }
    }
    return 0;
  }

  int Container(int32_t trials, int64_t total) {
    int64_t left[kProbKinds];
    for (int k = 0; k < kProbKinds; ++k) left[k] = setup_.balls[k];
    tally_->counts.assign(kProbKinds, 0);
    for (int32_t t = 1; t <= trials; ++t) {
      if (int code = Poll()) return code;
      int error = 0;
      const int32_t draw = ProbRandomInt(static_cast<int32_t>(total), &error);
      if (error) return error;
      int kind = 0;
      // Walks the running total of the balls until it reaches the draw. With 2, 3 and 4 balls
      // left, draw 4 passes 2, stops at 5 and picks kind 1. An empty kind adds nothing and is
      // passed over; the bound on kind keeps the index inside the array.
      for (int64_t upTo = left[0]; kind < kProbKinds - 1 && draw > upTo; upTo += left[++kind]) {
      }
      ++tally_->counts[kind];
      if (t <= kProbListedOutcomes) tally_->outcomes.push_back(Letter(kind));
      if (setup_.mode == kProbContainerKeep) {
        // Both go down together so that total remains the sum of left. ProbRun has made sure that
        // total is at least the number of trials, so a ball is left for every draw.
        --left[kind];
        --total;
      }
    }
    // Kinds that held no balls have no column.
    std::vector<int32_t> counts;
    for (int k = 0; k < kProbKinds; ++k) {
      // Tests the balls of the setup, not those left, so a kind that was emptied during the run
      // keeps its column. Label and count are added together and stay aligned.
      if (setup_.balls[k] == 0) continue;
      tally_->labels.push_back(Letter(k));
      counts.push_back(tally_->counts[k]);
    }
    tally_->counts = std::move(counts);
    return 0;
  }

 private:
  // Asked before each trial, so that a long run can be broken off; the code then makes ProbRun
  // discard the partial tally.
  static int Poll() { return SysPendingInterrupt() ? kProbErrorBreak : 0; }

  const ProbSetup& setup_;
  ProbTally* tally_;
};

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ',';
    text += item;
  }
  return text;
}

}  // namespace

int ProbRun(const ProbSetup& setup, ProbTally* tally) {
  *tally = ProbTally{};
  int32_t trials = 0;
  if (int code = ReadCount(setup.trials, &trials)) return code;
  // Also catches an empty field, which parses as 0.
  if (trials < 1 || trials > kProbMaxTrials) return kProbErrorRange;
  int code = 0;
  if (!ProbIsContainer(setup.mode)) {
    int32_t faces = 0;
    if ((code = ReadCount(setup.faces, &faces))) return code;
    if (faces < 1 || faces > kProbMaxFaces) return kProbErrorRange;
    SysBusyScope busy;
    code = Run(setup, tally).Dice(trials, faces);
  } else {
    int64_t total = 0;
    for (int32_t balls : setup.balls) {
      if (balls < 0) return kProbErrorRange;
      // Added in 64 bits, as several 32-bit counts may exceed the range; the test below then
      // refuses totals that ProbRandomInt could not take.
      total += balls;
    }
    if (total <= 0 || total > std::numeric_limits<int32_t>::max()) return kProbErrorRange;
    // When drawn balls stay out, there cannot be more trials than balls.
    if (setup.mode == kProbContainerKeep && total < trials) return kProbErrorRange;
    SysBusyScope busy;
    code = Run(setup, tally).Container(trials, total);
  }
  if (code != 0) *tally = ProbTally{};
  return code;
}

// The labels form the first row and the counts the second: a two-faced die with counts 3 and 5
// gives [[1,2][3,5]].
std::string ProbTableText(const ProbTally& tally) {
  std::vector<std::string> counts;
  counts.reserve(tally.counts.size());
  for (int32_t count : tally.counts) counts.push_back(std::to_string(count));
  return "[[" + Joined(tally.labels) + "][" + Joined(counts) + "]]";
}

std::string ProbListText(const ProbTally& tally) { return "{" + Joined(tally.outcomes) + "}"; }

int ProbSimulate(const ProbSetup& setup, NodeRef* tableOut, NodeRef* listOut) {
  ProbTally tally;
  // On failure both outputs keep what they held.
  if (int code = ProbRun(setup, &tally)) return code;
  NodeRef table = CasEvaluateToMathNodeNoCodes(MbString(ProbTableText(tally).c_str()), false, false, false);
  NodeRef list = CasEvaluateToMathNodeNoCodes(MbString(ProbListText(tally).c_str()), false, false, false);
  // The outputs stand for first and second place: without tableFirst, *tableOut receives the list
  // and *listOut the table.
  if (!setup.tableFirst) std::swap(table, list);
  *tableOut = std::move(table);
  *listOut = std::move(list);
  return 0;
}
