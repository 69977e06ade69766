/*
 * Decides whether two answer texts mean the same, and evaluates one text under optional sign
 * assumptions into a heap tree. Both entry points copy the text into a shared static work buffer,
 * then parse, check and evaluate it inside a guarded call, so a thrown code comes back through the
 * code pointer. The comparison first tries plain tree equality on the evaluated answers. Failing
 * that, it splits each answer at its and/or words, solves the parts for the expected answer's
 * names and compares the two solution sets after rounding. A call made at the top level ends by
 * resetting the engine's memory, so a result has to be copied out before that.
 */
#include "cas/applayer/answer_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve.h"
#include "cas/applayer/heap_text.h"
#include "cas/core/app_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/engine_services.h"
#include "cas/core/input_normalize.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/sys_services.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpSolveCmd = 66;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpPiecewise = 206;
constexpr int kCodeNotNames = 27;
constexpr int kCodeRefused = 32;
constexpr int kNoSolutionCode = 18;
// Bounds the search on both sides of zero: -100 to 100, so up to 201 instances are built for one
// general solution.
constexpr int kConstnRange = 100;

// Static and shared by both entry points: a second call overwrites the text of the first, so a
// text must be parsed before anything else can fill its buffer.
char g_answerWork[2][kCasEvalTextLimit];

// Either entry point gives up with code 32 when such a node stands anywhere in the parsed tree.
bool Refused(const ExprNode* n) { return n->op == kOpLU || n->op == kOpQR || n->op == kOpPiecewise; }
bool IsWith(const ExprNode* n) { return n->op == kOpWith; }

// Depth-first search in argument order. The result points into t and is not a copy, so it is valid
// just as long as t is; null means there is none.
const ExprNode* FirstConstn(const ExprNode* t) {
  if (!t || t->op == kOpConstN) return t;
  if (t->op <= kOpFraction || t->op == kOpText) return nullptr;
  CasDepthGuard guard;
  const ExprNode* found = nullptr;
  CasForEachArg(t, [&](const ExprNode* a) {
    if (!found) found = FirstConstn(a);
  });
  return found;
}

bool Radian() { return CasGetAngleUnit() == 1; }

// Equality without regard to case. The casts matter because token bytes of 0x80 and above would be
// negative as plain char, which tolower does not accept. Both texts must end together, so a prefix
// is no match.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return !*a && !*b;
}

// The answer text as a tree: tokens normalised, plus-minus expanded.
int Prepare(const char* text, char* work) {
  if (!text) return kCasSyntax;
  // A text as long as the limit is refused too, since the terminator needs the last byte.
  if (std::strlen(text) >= static_cast<size_t>(kCasEvalTextLimit)) return kCasMemory;
  std::strcpy(work, text);
  CasNormalizeInput(work);
  CasExpandPlusMinus(work, kCasEvalTextLimit);
  return 0;
}

// Throws on failure, so it must run inside CasGuarded. The words "No Solution" are recognised
// before parsing and must be the whole text, in either case.
ExprNode* ParseAnswer(char* work) {
  if (SameText(work, "No Solution")) return CasNewNode(kOpNoSolutionName, 0);
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* t = CasParseText(work, &position, &code);
  // A null tree without a code counts as a syntax error, so callers get a usable tree or a throw.
  if (code || !t) CasThrow(code ? code : static_cast<int>(kCasSyntax));
  code = 0;
  t = CasFinishResult(t, &code);
  if (code) CasThrow(code);
  return t;
}

ExprNode* Finish(ExprNode* t) {
  int16_t code = 0;
  t = CasFinishResult(t, &code);
  if (code) CasThrow(code);
  return t;
}

// Collects from a copy, so t stays intact; the returned list belongs to the caller.
ExprNode* NamesOf(const ExprNode* t) { return CasCollectFreeVars(CasCopyTree(t), CasNewNode(kOpList, 0), nullptr); }

bool InList(const ExprNode* list, const ExprNode* e) {
  bool seen = false;
  CasForEachArg(list, [&](const ExprNode* a) { seen = seen || CasTreesEqual(a, e); });
  return seen;
}

// Takes over t: a list passes through unchanged, anything else becomes the single element of a new
// list.
ExprNode* AsList(ExprNode* t) {
  if (t->op == kOpList) return t;
  ExprNode* list = CasNewNode(kOpList, 0);
  CasAppendArg(list, t);
  return list;
}

// The names of every part of an answer list; false when a part is no
// relation and no truth result while the connectives are not mixed.
bool MergeNames(const ExprNode* list, int connective, ExprNode* names) {
  bool comparable = true;
  CasForEachArg(list, [&](const ExprNode* part) {
    if (!comparable) return;
    ExprNode* p = CasEval(CasCopyTree(part));
    // The difference of the two sides holds the names of both in one tree, so one collection
    // covers the whole relation.
    if (CasIsRelation(p) && p->argc == 2) {
      ExprNode* difference = CasSub(CasCopyTree(CasGetArg(p, 0)), CasCopyTree(CasGetArg(p, 1)));
      CasFreeTree(p);
      p = difference;
    } else if (!CasIsTruthResult(p) && connective != 255) {
      // Later parts are then skipped, but this part still runs on to the frees below.
      comparable = false;
    }
    ExprNode* found = NamesOf(p);
    CasForEachArg(found, [&](const ExprNode* n) {
      // Names keep the order in which they were first met; the choice of variables later gives
      // index 0 a special role.
      if (!InList(names, n)) CasAppendArg(names, CasCopyTree(n));
    });
    CasFreeTree(found);
    CasFreeTree(p);
  });
  return comparable;
}

// Mode 2 drops solutions of this shape, a bare name equal to a value with sign code 2, while the
// set is being built.
bool KnownNegativeValue(const ExprNode* solution) {
  return solution->op == kOpEqual && solution->argc == 2 && CasGetArg(solution, 0)->op == kOpName &&
         CasSignOf(CasGetArg(solution, 1)) == 2;
}

// Every part solved for every variable into one set.
ExprNode* SolutionSet(const ExprNode* list, const ExprNode* variables, int mode, int connective) {
  ExprNode* set = CasNewNode(kOpList, 0);
  CasForEachArg(list, [&](const ExprNode* part) {
    CasForEachArg(variables, [&](const ExprNode* v) {
      int unsolved = 1;
      ExprNode* answer = CasSolveCommand(CasMakeBinary(kOpSolveCmd, CasCopyTree(part), CasCopyTree(v)), &unsolved);
      // A list is emptied element by element; each solution either moves into the set or is freed
      // as a duplicate or a dropped value.
      if (answer && answer->op == kOpList) {
        while (answer->argc > 0) {
          ExprNode* s = CasPopFirstArg(answer);
          if ((mode == 2 && KnownNegativeValue(s)) || InList(set, s))
            CasFreeTree(s);
          else
            CasAppendArg(set, s);
        }
        CasFreeTree(answer);
      } else if (answer) {
        CasAppendArg(set, answer);
      }
    });
  });
  // Parts joined by "and" must hold together, so their separate solutions are chained again and
  // evaluated: x>1 and x<3 are solved apart, then become one condition. For "or" and for mixed
  // connectives the set stays a list.
  if (connective == 2 && set->argc > 1) {
    ExprNode* chain = CasPopFirstArg(set);
    while (set->argc > 0) chain = CasMakeBinary(kOpAnd, chain, CasPopFirstArg(set));
    CasFreeTree(set);
    return CasEval(chain);
  }
  // A lone error is handed back bare, because Compare looks for an error node at the root and not
  // inside a list.
  if (set->argc == 1 && CasIsErrorNode(CasFirst(set))) {
    ExprNode* error = CasPopFirstArg(set);
    CasFreeTree(set);
    return error;
  }
  // An empty set becomes an error node as well, so two answers without solutions meet in Compare's
  // error branch.
  if (set->argc == 0) return CasFailWithError(set, kNoSolutionCode);
  return set;
}

bool NameSide(const ExprNode* t) { return t->op == kOpName; }

// The tests run from the simplest to the costliest, and the first hit ends them.
bool Found(const ExprNode* s, const ExprNode* set) {
  return InList(set, s) || CasMatchesConstnInstance(s, set) ||
         (s->op == kOpEqual && CasEquationMatchesByRatio(s, set));
}

// Consumes the set and returns a new list. The flag is raised here but not lowered, so one
// variable can serve both sides of a comparison.
ExprNode* NormalizedSet(ExprNode* set, bool* notNames) {
  set = AsList(set);
  ExprNode* out = CasNewNode(kOpList, 0);
  while (set->argc > 0) {
    ExprNode* e = CasNormalizeRelation(CasPopFirstArg(set));
    // A solved relation has a bare name on one side, as in x = 2; something like x^2 = 4 counts as
    // unsolved and makes the sets incomparable.
    if (CasIsRelation(e) && e->argc == 2 && !NameSide(CasGetArg(e, 0)) && !NameSide(CasGetArg(e, 1)) &&
        !CasIsTruthResult(e))
      *notNames = true;
    CasAppendArg(out, e);
  }
  CasFreeTree(set);
  return out;
}

// Returns 1 for a match, and takes over both trees. The code is left alone for equal sets and set
// to a negative value when the given answer has more solutions than expected.
int Compare(ExprNode* expected, ExprNode* given, int superset, int* code) {
  if (CasIsErrorNode(expected) && CasIsErrorNode(given)) return CasTreesEqual(expected, given) ? 1 : 0;
  bool notNames = false;
  ExprNode* e = NormalizedSet(expected, &notNames);
  ExprNode* g = NormalizedSet(given, &notNames);
  if (notNames) {
    *code = kCodeNotNames;
    return 0;
  }
  const int ne = e->argc, ng = g->argc;
  bool all = true;
  // With no more given solutions than expected, each given one is looked up among the expected.
  // Fewer still yields 0: {x=1} against {x=1, x=2} fails on the count.
  if (ng <= ne) {
    CasForEachArg(g, [&](const ExprNode* s) { all = all && Found(s, e); });
    return ng == ne && all ? 1 : 0;
  }
  // With more given than expected, the lookup turns round: {x=1, x=2, x=3} against {x=1, x=2}
  // finds both expected ones and returns 1, with code -1 when superset is nonzero and -2
  // otherwise.
  CasForEachArg(e, [&](const ExprNode* s) { all = all && Found(s, g); });
  if (!all) return 0;
  *code = superset ? -1 : -2;
  return 1;
}

constexpr char kPlusMinus[] = "\xEE\x14";
constexpr char kOrToken[] = "\xE0\x05";

// Byte offsets, with end one past the last byte; blanks around the "or" stay inside the parts.
struct OrPart {
  size_t begin, end;
};

// Where the first plus-minus sign of a token text starts, npos when none; a
// two-byte token is read whole, so its second byte never starts a match.
size_t FindSign(const std::string& s) {
  for (size_t k = 0; k < s.size();) {
    const auto b = static_cast<unsigned char>(s[k]);
    if (s.compare(k, 2, kPlusMinus) == 0) return k;
    // Lead bytes run from 0x80 to 0xFE, and 0xFF stands alone. In the bytes E1 EE 14, the EE is a
    // second byte and is stepped over, so no sign is found.
    k += b >= 0x80 && b != 0xFF ? 2 : 1;
  }
  return std::string::npos;
}

// The parts of a token text between its "or" words outside brackets.
std::vector<OrPart> SplitOrParts(const std::string& s) {
  // Yields at least one part, possibly empty. For "x=1 or y=2" with the two-byte token at offset
  // 4, the parts are 0 to 4 and 6 to 10.
  std::vector<OrPart> parts;
  size_t begin = 0;
  int depth = 0;
  for (size_t k = 0; k < s.size();) {
    const auto b = static_cast<unsigned char>(s[k]);
    if (b == '(' || b == '{' || b == '[') ++depth;
    // A stray closing bracket must not push the depth below zero, or a later "or" outside brackets
    // would no longer be seen at depth 0.
    if ((b == ')' || b == '}' || b == ']') && depth > 0) --depth;
    // A lead byte at the very end has no partner and is taken as a single byte.
    const bool twoBytes = b >= 0x80 && b != 0xFF && k + 1 < s.size();
    if (twoBytes && depth == 0 && s.compare(k, 2, kOrToken) == 0) {
      parts.push_back({begin, k});
      begin = k + 2;
    }
    k += twoBytes ? 2 : 1;
  }
  parts.push_back({begin, s.size()});
  return parts;
}

// Rounds in place to 5 significant digits, so 3.14159 becomes 3.1416. The leaf must be a decimal,
// as its payload is overwritten.
void RoundDecimal(ExprNode* leaf) {
  DecimalNumber d = CasLeafDecimal(leaf);
  BcdRoundSignificant(&d, 5 + 1);  // the routine keeps one digit fewer than it is given
  std::memcpy(leaf->payload, d.bytes, sizeof d.bytes);
}

}  // namespace

// Covers the plain truth nodes and three error codes, among them the no-solution code 18; null
// gives 0.
int CasIsTruthResult(const ExprNode* t) {
  if (!t) return 0;
  if (t->op == kOpNoSolutionName || t->op == kOpTrue || t->op == kOpFalse) return 1;
  return CasIsErrorCode(t, kNoSolutionCode) || CasIsErrorCode(t, 246) || CasIsErrorCode(t, 247) ? 1 : 0;
}

ExprNode* CasFlagNamesPositive(ExprNode* tree) {
  if (!tree) return tree;
  CasDepthGuard guard;
  if (tree->op == kOpName) {
    uint8_t& flags = CasLeafNameFlags(tree);
    // Sets the two low bits and clears bit 0x04, leaving the other bits alone: 0x04 becomes 0x03.
    flags = static_cast<uint8_t>((flags | 0x03) & ~0x04);
    return tree;
  }
  if (tree->op <= kOpFraction || tree->op == kOpText) return tree;
  // Names are changed in place and no node is replaced, so the returned pointers can be ignored.
  CasForEachArg(tree, [](const ExprNode* a) { CasFlagNamesPositive(const_cast<ExprNode*>(a)); });
  return tree;
}

// Takes over the tree and may return a new root, so callers must use the result: x+2 becomes
// |x|+2. Call nodes are left as they are.
ExprNode* CasWrapNamesAbs(ExprNode* tree) {
  if (!tree || tree->op == kOpCall) return tree;
  CasDepthGuard guard;
  if (tree->op == kOpName) return CasMakeUnary(kOpAbs, tree);
  if (!CasFindNode(tree, [](const ExprNode* n) { return n->op == kOpName; })) return tree;
  // A scope node is not rewritten inside; it gets a "with" condition that its second argument is
  // greater than 0.
  if ((tree->op == kOpScopeEnter || tree->op == kOpScopeExit) && tree->argc >= 2) {
    ExprNode* condition = CasMakeBinary(kOpGreater, CasCopyTree(CasGetArg(tree, 1)), CasIntegerFromInt(0));
    return CasMakeBinary(kOpWith, tree, condition);
  }
  if (tree->op <= kOpFraction || tree->op == kOpText) return tree;
  // The arguments are taken out and appended again in the same order, because a wrapped child is a
  // different node from the one it replaces.
  std::vector<ExprNode*> args = CasTakeArgVector(tree);
  for (ExprNode* a : args) CasAppendArg(tree, CasWrapNamesAbs(a));
  return tree;
}

// Flattens nested and/or into one list: a or (b or c) gives {a, b, c}. A tree without a connective
// comes back bare, so callers that need a list wrap it.
ExprNode* CasLogicToList(ExprNode* tree, int* connective) {
  if (tree->op == kOpTrue || tree->op == kOpFalse) {
    // True becomes 0 = 0 and false becomes 1 = 0, so that truth values can pass through the same
    // steps as relations.
    const int left = tree->op == kOpTrue ? 0 : 1;
    CasFreeTree(tree);
    return CasMakeBinary(kOpEqual, CasIntegerFromInt(left), CasIntegerFromInt(0));
  }
  if (tree->op != kOpAnd && tree->op != kOpOr) return tree;
  // The connective starts at 0 and becomes 1 for "or" or 2 for "and". Meeting the other kind makes
  // it 255, which then stays: a or (b and c) ends at 255.
  const int seen = tree->op == kOpOr ? 1 : 2;
  *connective = *connective == 0 || *connective == seen ? seen : 255;
  ExprNode* list = CasNewNode(kOpList, 0);
  std::vector<ExprNode*> pending = CasTakeArgVector(tree);
  CasFreeNodeShallow(tree);
  for (size_t k = 0; k < pending.size(); ++k) {
    ExprNode* part = pending[k];
    if (part->op == kOpAnd || part->op == kOpOr) {
      ExprNode* inner = CasLogicToList(part, connective);
      while (inner->argc > 0) CasAppendArg(list, CasPopFirstArg(inner));
      CasFreeTree(inner);
    } else {
      CasAppendArg(list, CasLogicToList(part, connective));
    }
  }
  return list;
}

ExprNode* CasRoundForCompare(ExprNode* tree) {
  if (!tree) return tree;
  CasDepthGuard guard;
  if (tree->op == kOpDecimal) {
    // A residue of an approximation (below the engine's 1E-10) is an exact
    // zero: rounding to 5 digits alone would keep 1E-13 as 1E-13.
    if (CasBcdNearZero3(CasLeafDecimal(tree))) {
      CasFreeTree(tree);
      return CasIntegerFromInt(0);
    }
    RoundDecimal(tree);
    return tree;
  }
  if (tree->op == kOpConstN) {
    // Answers that differ just in these nodes therefore compare equal.
    CasFreeTree(tree);
    return CasIntegerFromInt(1);
  }
  if (tree->op <= kOpFraction || tree->op == kOpText) return tree;
  std::vector<ExprNode*> args = CasTakeArgVector(tree);
  for (ExprNode* a : args) CasAppendArg(tree, CasRoundForCompare(a));
  // Rounding may just have turned one part into an exact 0, so the complex number is evaluated
  // again.
  if (tree->op == kOpComplex) return CasEval(tree);
  return tree;
}

// Rewrites a relation so that equivalent spellings give equal trees: x > 3 becomes 3 < x, by
// changing the operator and moving the right side to the front.
ExprNode* CasNormalizeRelation(ExprNode* relation) {
  if (relation->argc == 2 && (relation->op == kOpGreater || relation->op == kOpGreaterEqual)) {
    relation->op = relation->op == kOpGreater ? kOpLess : kOpLessEqual;
    ExprNode* right = CasPopLastArg(relation);
    CasPrependArg(relation, right);
  }
  if (relation->op == kOpAnd) {
    int connective = 0;
    ExprNode* parts = CasLogicToList(relation, &connective);
    std::vector<ExprNode*> v = CasTakeArgVector(parts);
    CasFreeTree(parts);
    for (ExprNode*& p : v) p = CasNormalizeRelation(p);
    // Sorting makes the order of the conditions irrelevant. It has to follow the normalising,
    // which changes the trees being compared.
    std::sort(v.begin(), v.end(), [](const ExprNode* a, const ExprNode* b) { return CasCompareTrees(a, b) < 0; });
    relation = CasNewNode(kOpAnd, 0);
    for (ExprNode* p : v) CasAppendArg(relation, p);
    return relation;
  }
  return CasRoundForCompare(relation);
}

// Rewrites the text in place and returns 1; a 0 leaves it untouched, whether there is no sign, a
// sign follows a quote, or the result would not fit. Capacity includes the terminator. For
// example, x=±2 becomes x=-2 or x=+2.
int CasExpandPlusMinus(char* text, size_t capacity) {
  const std::string s = text;
  const size_t first = FindSign(s);
  if (first == std::string::npos) return 0;
  const size_t quote = s.find('"');
  // A sign after the first quote mark stops the whole expansion, so quoted text is not rewritten.
  if (quote != std::string::npos && FindSign(s.substr(quote)) != std::string::npos) return 0;
  // Only the "or" part that holds a sign is written twice: copying the
  // whole text would repeat every other part once per sign.
  std::string out;
  const std::vector<OrPart> parts = SplitOrParts(s);
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p > 0) out += kOrToken;
    const std::string body = s.substr(parts[p].begin, parts[p].end - parts[p].begin);
    const size_t lead = body.find_first_not_of(' ');
    if (lead == std::string::npos || FindSign(body) == std::string::npos) {
      out += body;
      continue;
    }
    const size_t trail = body.find_last_not_of(' ');
    // Each round replaces the first sign in all alternatives, so they hold equally many signs and
    // testing the front one is enough. ±1±2 goes through two rounds to -1-2, -1+2, +1-2 and +1+2.
    std::vector<std::string> alternatives = {body.substr(lead, trail + 1 - lead)};
    // Each sign doubles the alternatives (and at least doubles their text),
    // so the size test ends the loop within a few rounds.
    while (FindSign(alternatives.front()) != std::string::npos) {
      std::vector<std::string> doubled;
      size_t size = out.size();
      for (const std::string& a : alternatives) {
        const size_t sign = FindSign(a);
        for (const char* replacement : {"-", "+"}) {
          doubled.push_back(a.substr(0, sign) + replacement + a.substr(sign + 2));
          // The 4 extra bytes are the joining " or ": two blanks and a two-byte token.
          size += doubled.back().size() + 4;
        }
      }
      if (size >= capacity) return 0;
      alternatives = std::move(doubled);
    }
    // The outer blanks of the part are put back once around the joined alternatives, not around
    // each.
    out += body.substr(0, lead);
    for (size_t k = 0; k < alternatives.size(); ++k) out += (k ? " \xE0\x05 " : "") + alternatives[k];
    out += body.substr(trail + 1);
  }
  // Tested again because parts without a sign are added without a size check; equality fails too,
  // as the terminator needs a byte.
  if (out.size() >= capacity) return 0;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return 1;
}

// Tries whole numbers in place of the first constant of each general solution: x = 2k matches x =
// 6 at n = 3. Members of the set without such a constant are skipped.
int CasMatchesConstnInstance(const ExprNode* solution, const ExprNode* set) {
  bool match = false;
  CasForEachArg(set, [&](const ExprNode* general) {
    const ExprNode* k = match ? nullptr : FirstConstn(general);
    if (!k) return;
    for (int n = -kConstnRange; n <= kConstnRange && !match; ++n) {
      ExprNode* value = CasIntegerFromInt(n);
      // Works on a fresh copy each round, while k keeps pointing into the untouched original.
      ExprNode* instance = CasSubstituteAndReeval(CasCopyTree(general), k, value);
      CasFreeTree(value);
      match = CasTreesEqual(instance, solution);
      CasFreeTree(instance);
    }
  });
  return match ? 1 : 0;
}

// Looks for an equation with the same left side whose right side is equal in value though perhaps
// written differently: the simplified difference is 0 or the simplified ratio is 1.
int CasEquationMatchesByRatio(const ExprNode* equation, const ExprNode* set) {
  if (equation->op != kOpEqual || equation->argc != 2) return 0;
  bool match = false;
  CasForEachArg(set, [&](const ExprNode* other) {
    if (match || other->op != kOpEqual || other->argc != 2 ||
        !CasTreesEqual(CasGetArg(other, 0), CasGetArg(equation, 0)))
      return;
    ExprNode* a = CasGetArg(equation, 1);
    ExprNode* b = CasGetArg(other, 1);
    ExprNode* difference = CasSimplifyCore(CasSub(CasCopyTree(a), CasCopyTree(b)));
    match = CasIsZero(difference);
    CasFreeTree(difference);
    // The ratio is a second chance when the difference did not reduce to 0; a zero divisor is
    // excluded first.
    if (!match && !CasIsZero(b)) {
      ExprNode* ratio = CasSimplifyCore(CasDiv(CasCopyTree(a), CasCopyTree(b)));
      match = CasIsOne(ratio);
      CasFreeTree(ratio);
    }
  });
  return match ? 1 : 0;
}

namespace {

// The end of a call from an application: at the top level the engine's memory is reset and
// no variable name stays locked (a command ended by an error leaves the lock its arguments
// took, and the next call would take the name for one in use), as the other calls do.
void EndTopLevelCall() {
  // Inside another guarded call the memory still holds the outer call's trees, so nothing may be
  // reset.
  if (CasTryDepth() != 0) return;
  CasMemoryReset();
  CasVarLockClear();
}

}  // namespace

// Takes over the tree. Without a "with" node this is a plain evaluation; otherwise it runs between
// the begin and end calls, and decimals in the result are turned back into fractions.
ExprNode* CasEvalExact(ExprNode* tree) {
  if (!CasFindNode(tree, IsWith)) return CasEval(tree);
  CasBeginAppEval();
  // The destructor runs after the return value is computed, so the conversion to fractions still
  // falls before CasEndAppEval.
  struct End {
    ~End() { CasEndAppEval(); }
  } end;
  return CasDecimalsToFractions(CasEval(tree));
}

// Returns 1 for equivalent answers and 0 for different ones or a failure. The code tells these
// apart: 0, an error code, or a negative value for a match with extra given solutions. Both output
// pointers may be null.
int CasAnswersEquivalent(const char* expected, const char* given, int* code, int mode, int superset, int* withFlag) {
  int scratch = 0, withScratch = 0;
  if (!code) code = &scratch;
  if (!withFlag) withFlag = &withScratch;
  *code = 0;
  int connective = 0;
  SysBeginBusy();
  for (int k = 0; k < 2; ++k)
    if ((*code = Prepare(k == 0 ? expected : given, g_answerWork[k])) != 0) return 0;
  if ((*code = CasPollPendingBreak()) != 0) return 0;
  int result = 0;
  const int raised = CasGuarded([&] {
    ExprNode* trees[2];
    for (int k = 0; k < 2; ++k) trees[k] = ParseAnswer(g_answerWork[k]);
    CasResetSession();
    for (ExprNode*& t : trees) {
      if (!Radian()) t = CasConvertTrigArgs(t);
      // Leaves without a throw, so the code set here survives the check of raised at the end.
      if (CasFindNode(t, Refused)) {
        *code = kCodeRefused;
        return;
      }
    }
    CasClearBusy();
    for (ExprNode*& t : trees) {
      // Exact fractions let 0.5 and 1/2 become the same tree before anything is evaluated.
      t = CasDecimalsToFractions(t);
      if (mode == 2) t = CasFlagNamesPositive(t);
      // Looked for before the evaluation, which may resolve the "with" and remove its node.
      if (CasFindNode(t, IsWith)) *withFlag = 1;
    }
    for (ExprNode*& t : trees) {
      CasResetSession();
      t = Finish(CasEvalExact(t));
    }
    // Equal trees settle the question without solving, which also covers plain expressions that
    // are no relations.
    if (CasTreesEqual(trees[0], trees[1])) {
      result = 1;
      return;
    }
    ExprNode* lists[2];
    // Both answers share one connective, so "or" on one side and "and" on the other count as
    // mixed.
    for (int k = 0; k < 2; ++k) lists[k] = AsList(CasLogicToList(trees[k], &connective));
    ExprNode* names[2] = {CasNewNode(kOpList, 0), CasNewNode(kOpList, 0)};
    for (int k = 0; k < 2; ++k)
      if (!MergeNames(lists[k], connective, names[k])) return;
    ExprNode* variables = CasNewNode(kOpList, 0);
    // Expected names are walked from last to first. A name is kept when the given answer has it
    // too, when it is the first, or when the given answer has no names. Expected {x, y} against
    // given {x} leaves x; {a, b} against {c} leaves a.
    for (int k = names[0]->argc - 1; k >= 0; --k) {
      const ExprNode* n = CasGetArg(names[0], k);
      if (InList(names[1], n) || k == 0 || names[1]->argc == 0) CasAppendArg(variables, CasCopyTree(n));
    }
    // Without any name the solver still needs a variable, as for 1 = 0, so x is used.
    if (variables->argc == 0) CasAppendArg(variables, CasNameX());
    ExprNode* sets[2];
    for (int k = 0; k < 2; ++k) sets[k] = SolutionSet(lists[k], variables, mode, connective);
    result = Compare(sets[0], sets[1], superset, code);
  });
  // A throw can come at any step, so the result is forced to 0 along with the code.
  if (raised) *code = raised, result = 0;
  EndTopLevelCall();
  return result;
}

// Returns a tree built with the caller's allocator, or null with the code set. The sign
// assumptions apply when b is 2: names are then wrapped in absolute values if c is 2, and flagged
// otherwise.
CasHeapTree* CasEvaluateUnderAssumptions(const char* text, CasAllocFn allocate, int* code, int b, int c,
                                         int* withFlag) {
  int scratch = 0, withScratch = 0;
  if (!code) code = &scratch;
  if (!withFlag) withFlag = &withScratch;
  *code = 0;
  SysBeginBusy();
  if ((*code = Prepare(text, g_answerWork[0])) != 0) return nullptr;
  if ((*code = CasPollPendingBreak()) != 0) {
    if (CasTryDepth() == 0) CasMemoryReset();
    return nullptr;
  }
  CasHeapTree* out = nullptr;
  const int raised = CasGuarded([&] {
    int32_t position = 0;
    int16_t parseCode = 0;
    ExprNode* t = CasParseText(g_answerWork[0], &position, &parseCode);
    if (parseCode || !t) CasThrow(parseCode ? parseCode : static_cast<int>(kCasSyntax));
    CasResetSession();
    if (!Radian()) t = CasConvertTrigArgs(t);
    if (CasFindNode(t, Refused)) CasThrow(kCodeRefused);
    CasClearBusy();
    t = CasDecimalsToFractions(t);
    if (b == 2) t = c == 2 ? CasWrapNamesAbs(t) : CasFlagNamesPositive(t);
    // The flag is reported just for c equal to 0, and again before evaluation can remove the node.
    if (c == 0 && CasFindNode(t, IsWith)) *withFlag = 1;
    t = CasEval(t);
    if (!Radian()) t = CasConvertTrigAndApprox(t);
    t = Finish(t);
    // The copy must be made here, since the memory reset at the end of a top-level call discards
    // the engine's own tree.
    out = CasCopyTreeWith(t, allocate);
    // A null copy of an existing tree means the allocator failed, which is reported as a memory
    // error.
    if (t && !out) CasThrow(kCasMemory);
  });
  if (raised) *code = raised, out = nullptr;
  EndTopLevelCall();
  return out;
}
