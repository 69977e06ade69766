// The builders decide how trees look before evaluation: sums and products flat,
// subtraction and division rewritten outside Assist mode, relations checked,
// names resolved to constants, folder variables recalled, and every command
// call checked and completed by CasCheckCommandArgs.
#include "cas/core/parse_builders.h"

#include <cstring>

#include "cas/calculus/functions/relation_direction.h"
#include "cas/calculus/integration/parse_hooks.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/command_args.h"
#include "cas/core/expr_node.h"
#include "cas/core/interpreter_hooks.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_reader.h"
#include "cas/core/parse_text.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

// The limit applies to the folder and the name separately, and it counts bytes, since a lone
// two-byte constant character measures 2 in CasParseName. Eight bytes pass and nine fail. Command
// names aren't bound by it, because CasParseNameCall looks for a command first; "completeSqr" has
// eleven letters.
constexpr int kNameMax = 8;

// Assist mode keeps negation, subtraction and division mostly as they were written and adds no
// scope nodes. The mode is read again at each call, so it has to be set before the first builder
// runs.
bool InAssist() { return CasGetParseMode() == kParseAssist; }
// In this mode folder variables stay as text, and their values aren't recalled while parsing.
bool InTextEval() { return CasGetParseMode() == kParseTextEval; }

// A fraction counts as one number here although CasParseDivide builds it from two integers, so
// negating 2/3 gives a number and not a product with -1.
bool IsNumberLeaf(const ExprNode* x) {
  return x->op == kOpInteger || x->op == kOpDecimal || x->op == kOpFraction || x->op == kOpComplex;
}

// Error node code for a construct whose parts are in args (null when none).
ExprNode* Refuse(ExprNode* args, int code) { return args ? CasFailWithError(args, code) : CasMakeError(code); }

// An empty parser list, for calls written with "()".
ExprNode* EmptyArgs() { return CasNewNode(kOpArgList, 0); }

// Callers write to the op field of the result straight away, so a null list has to become a real
// node first.
ExprNode* ArgsOrEmpty(ExprNode* args) { return args ? args : EmptyArgs(); }

// "folder\name" as a text leaf (op 213).
ExprNode* FolderText(const char* folder, const char* name) {
  // Room for two texts of full length, the backslash and the terminator. Each strncat limit bounds
  // the characters added, not the size of the buffer, so this size has to grow along with
  // kCasTokenTextMax.
  char text[2 * (kCasTokenTextMax + 1) + 2];
  // strncat looks for an existing terminator, so the buffer must begin as an empty string.
  text[0] = 0;
  std::strncat(text, folder, kCasTokenTextMax);
  std::strcat(text, "\\");
  std::strncat(text, name, kCasTokenTextMax);
  return CasTextNode(text);
}

// The recalled value of a folder's variable: a missing one raises 65, any
// other failure its own code.
ExprNode* RecallOrRaise(const char* folder, const char* name) {
  int code = 0;
  bool local = false;
  // The recall takes the name before the folder, the reverse of this helper's own order. The local
  // flag is filled in by the call but plays no part in the result.
  ExprNode* value = CasRecallVariableTree(name, folder, &code, &local);
  if (code == 1) CasThrow(65);
  if (code != 0) CasThrow(code);
  return value;
}

// CasParseMatrix runs this test over all the nodes of its elements. The range test from kOpAnd to
// kOpXor depends on the logic ops keeping neighbouring numbers.
bool IsListRelationLogicOrMatrix(const ExprNode* n) {
  return n->op == kOpList || n->op == kOpMatrix || CasIsRelation(n) || (n->op >= kOpAnd && n->op <= kOpXor);
}

// Calls with "()" that take no argument at all.
bool TakesNoArguments(int op) {
  // An op listed here gets an empty list for "()". For other ops CasParseTokenCall may fill in a
  // default argument, and CasParseNameCall keeps whatever the name lookup supplied. Bare numbers
  // are indexes into kCasOpTable.
  switch (op) {
    case 209:  // rand
    case kOpCall:
    case 138:
    case 179:  // apply
    case 180:  // select
    case 215:  // move
    case 216:  // cursor
    case 217:  // insert
    case 218:  // completeSqr
      return true;
    default:
      return false;
  }
}

// The node of a reserved constant's op.
ExprNode* ConstantNode(int op) {
  // Reserved names come out in three forms: pi, e, i and infinity as their own nodes, the four
  // result words as nodes made from their codes, and the rest as a bare op without arguments.
  switch (op) {
    case kOpPi:
      return CasMakePi();
    case kOpE:
      return CasMakeE();
    case kOpImaginary:
      return CasMakeI();
    case kOpInfinity:
      return CasMakePlusInfinity();
    // Undefined, Identity, FALSE and TRUE are built by CasMakeError with a code, so code that
    // looks for the name's own op won't find it in the parsed tree.
    case kOpUndefinedName:
      return CasMakeError(kCasUndefined);
    case kOpIdentityName:
      return CasMakeError(kCasIdentity);
    case kOpFalse:
      return CasMakeError(kCasFalse);
    case kOpTrue:
      return CasMakeError(kCasTrue);
    default:  // ans, done
      // An op without a case of its own also ends here, so a new constant that needs a special
      // node must get its own case above.
      return CasNewNode(op, 0);
  }
}

}  // namespace

// Joins two operands under one n-ary op without nesting, and reuses an operand's node where it
// can: (x+y)+(z+w) becomes one sum of x, y, z, w. Written order is kept in each branch, which
// matters for matrix products. Both operands are used up, so callers go on with the returned node
// alone.
ExprNode* CasMakeFlat(ExprNode* a, ExprNode* b, int op) {
  // Read before the join, because joining changes one operand and may use up the other.
  const uint8_t numeric = a->flags & b->flags & kNodeNumeric;
  ExprNode* result;
  if (a->op == op) {
    if (b->op == op) {
      result = CasJoinArgs(a, b);
    } else {
      CasAppendArg(a, b);
      result = a;
    }
  } else if (b->op == op) {
    // Only b has the op, so a goes in front of b's arguments: x+(y+z) gives x, y, z and not y, z,
    // x.
    CasPrependArg(b, a);
    result = b;
  } else {
    result = CasMakeBinaryPlain(op, a, b);
  }
  // The reused node still carries the flag it had before it grew. Adding x to the numeric sum 1+2
  // must clear it, so the bit is set again only when both operands had it; the other flag bits
  // stay.
  result->flags = static_cast<uint8_t>((result->flags & ~kNodeNumeric) | numeric);
  return result;
}

// Outside Assist mode a minus sign becomes a factor -1 at the front, merged into a product that is
// already there: -(x*y) turns into the three factors -1, x, y.
ExprNode* CasParseNegate(ExprNode* x) {
  // Numbers are negated directly in both modes, so -3 is a single number even in Assist mode.
  if (IsNumberLeaf(x)) return CasNegateNumber(x);
  if (InAssist()) return CasMakeUnary(kOpNegate, x);
  return CasMakeFlat(CasMakeMinusOne(), x, kOpProduct);
}

// Subtraction turns into a sum with a negated term wherever possible, so later steps mostly meet
// sums. The integer cases come first and apply in Assist mode too: x-3 becomes x+(-3) in either
// mode.
ExprNode* CasParseSubtract(ExprNode* a, ExprNode* b) {
  if (b->op == kOpInteger) {
    // Assist mode makes one exception: x-0 stays a subtraction, since as a sum it would only show
    // an added zero.
    if (!InAssist() || !CasIsZero(b)) return CasMakeFlat(a, CasNegateNumber(b), kOpSum);
    return CasMakeBinary(kOpSubtract, a, b);
  }
  // The sign goes into a leading integer factor, so x-2*y becomes x+(-2)*y without an extra factor
  // -1. The argument count is tested first so that the first argument is there to be read.
  if (b->op == kOpProduct && b->argc > 0 && CasFirst(b)->op == kOpInteger) {
    CasSetArgAt(b, 0, CasNegateNumber(CasFirst(b)));
    return CasMakeFlat(a, b, kOpSum);
  }
  if (InAssist()) return CasMakeBinary(kOpSubtract, a, b);
  // A product is extended, so a-b*c gives a plus the product of -1, b and c. A sum isn't
  // multiplied out here: a-(b+c) gives a plus -1 times (b+c).
  return CasMakeFlat(a, CasMakeFlat(CasMakeMinusOne(), b, kOpProduct), kOpSum);
}

// Division by an integer is drawn into a fraction when the dividend is an integer or a product
// ending in one. Otherwise a divide node is built, except for matrix divisors outside Assist mode.
ExprNode* CasParseDivide(ExprNode* a, ExprNode* b) {
  if (b->op == kOpInteger) {
    if (a->op == kOpInteger) return CasMakeBinaryNumeric(kOpFraction, a, b);
    // For x*6/4 the last factor is 6, so only that factor is replaced and the result is x*(6/4),
    // still one flat product.
    if (a->op == kOpProduct && a->argc > 0) {
      // The first argument is held apart from the cell chain, so a product with one argument has
      // no last cell and its factor has to come from CasFirst.
      ExprCell* last = CasLastCell(a);
      ExprNode* factor = last ? CasCellArg(last) : CasFirst(a);
      if (factor->op == kOpInteger) {
        // When last is null, the slot written is that of the first argument, matching the way
        // factor was picked.
        CasSetArgSlot(a, last, CasMakeBinaryNumeric(kOpFraction, factor, b));
        return a;
      }
    }
  }
  if (InAssist() || !CasContainsOp(b, kOpMatrix)) return CasMakeBinary(kOpDivide, a, b);
  // A divisor with a matrix in it becomes a power of -1, placed to the right of a. The side
  // counts, because a matrix product depends on the order of its factors.
  return CasMakeFlat(a, CasMakeBinary(kOpPower, b, CasMakeMinusOne()), kOpProduct);
}

ExprNode* CasParseEquation(ExprNode* a, ExprNode* b) {
  // A chain such as a=b=c arrives with a relation as one of its sides and ends as a syntax error
  // here. Chained inequalities go through CasParseRelation, which does allow some of them.
  if (CasIsRelation(a) || CasIsRelation(b)) return CasErrorFree2(a, b, kCasSyntax);
  return CasMakeBinaryPlain(kOpEqual, a, b);
}

// Accepts a double inequality if both signs point the same way: a<b<c passes, a<b>c is a syntax
// error, and so is an inequality on both sides at once. Only inequality operands are tested for
// direction.
ExprNode* CasParseRelation(ExprNode* a, ExprNode* b, int op) {
  const bool aIneq = CasIsInequalityOp(a->op);
  const bool bIneq = CasIsInequalityOp(b->op);
  // Built before the checks because CasRelationDirection works on a node; a failed check then
  // hands over the whole tree in one piece.
  ExprNode* node = CasMakeBinaryPlain(op, a, b);
  const int direction = CasRelationDirection(node);
  if ((aIneq && bIneq) || (aIneq && CasRelationDirection(a) != direction) ||
      (bIneq && CasRelationDirection(b) != direction))
    return CasFailWithError(node, kCasSyntax);
  return node;
}

// Gathers the left-hand names from one equation or from a list of them, for CasParseWith to bind.
// From {x=1, 2=y, z=3} it takes x and z. Anything that isn't a two-sided equation with a name on
// the left is passed over, repeated names are kept, and the result may be an empty list.
ExprNode* CasNamesOfEquations(const ExprNode* t) {
  ExprNode* names = CasNewNode(kOpList, 0);
  auto take = [&](const ExprNode* eq) {
    // The name is copied because the equation stays whole and goes on being part of the caller's
    // tree.
    if (eq->op == kOpEqual && eq->argc == 2 && CasFirst(eq)->op == kOpName) CasAppendArg(names, CasCopyTree(CasFirst(eq)));
  };
  if (t->op == kOpList) {
    if (t->argc > 0) {
      // The cell chain starts at the second argument, so the first needs a call of its own.
      take(CasFirst(t));
      for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c)) take(CasCellArg(c));
    }
  } else {
    take(t);
  }
  return names;
}

// A condition usually becomes a with node, with the names from its equations bound around it. The
// exception is a single equation that fixes the variable of a three-argument diff: the value is
// then added to the diff, and no with node is made.
ExprNode* CasParseWith(ExprNode* a, ExprNode* b) {
  if (b->op == kOpEqual && b->argc == 2) {
    // The derivative at a point: diff(f, x, n) | x = a puts a after n.
    ExprNode* diff = nullptr;
    const ExprNode* variable = nullptr;
    // Outside Assist mode CasBindVariable has already wrapped the diff, so it sits as the first
    // argument of a scope exit node whose second argument is the variable. The count of three
    // means function, variable and order; a diff that already has a point doesn't match.
    if (!InAssist() && a->op == kOpScopeExit && a->argc == 2 && CasFirst(a)->op == kOpDiff && CasFirst(a)->argc == 3) {
      diff = CasFirst(a);
      variable = CasGetArg(a, 1);
    } else if (a->op == kOpDiff && a->argc == 3) {
      // A diff without the scope wrapper, as Assist mode leaves it. Here the variable is the
      // diff's own second argument.
      diff = a;
      variable = CasGetArg(a, 1);
    }
    // The variable must be on the left: for a diff over x, x=2 matches while 2=x takes the general
    // path below.
    if (diff && CasTreesEqual(CasFirst(b), variable)) {
      ExprNode* left = nullptr;
      ExprNode* right = nullptr;
      CasSplitBinary(b, &left, &right);
      // Only the left side is freed; the right side lives on as the fourth argument of the diff.
      CasFreeTree(left);
      CasAppendArg(diff, right);
      // The diff was changed in place inside a, so returning a keeps any scope wrapper around it.
      return a;
    }
  }
  // The names are copies, so b can still go into the with node whole. For {x=1, y=2} the bound
  // list is {x, y}.
  ExprNode* names = CasNamesOfEquations(b);
  return CasBindVariable(CasMakeBinaryPlain(kOpWith, a, b), names);
}

// Outside Assist mode node(f, ...) becomes exit(node(enter(f, v), ...), v), which marks where v
// begins and stops being bound. The function takes over both arguments, and the caller must use
// the returned node, since the outermost node is a new one. CasParseWith relies on this exact
// shape to find a wrapped diff.
ExprNode* CasBindVariable(ExprNode* node, ExprNode* variable) {
  // A node without arguments has no first argument to wrap. The variable still has to be freed
  // here, because the caller has handed it over.
  if (InAssist() || node->argc <= 0) {
    CasFreeTree(variable);
    return node;
  }
  variable->flags |= kNodeEvaluated;
  // The inner node gets a copy and the outer one the original, so that no node hangs in two places
  // of the tree and gets freed twice.
  CasSetArgAt(node, 0, CasMakeBinaryPlain(kOpScopeEnter, CasFirst(node), CasCopyTree(variable)));
  return CasMakeBinaryPlain(kOpScopeExit, node, variable);
}

// Handles both levels of a matrix: plain elements form a row, and a list of rows forms the full
// matrix. Both end as a matrix node, so [[1,2],[3,4]] is a matrix node holding two matrix nodes.
ExprNode* CasParseMatrix(ExprNode* args) {
  if (!args || args->argc == 0) return Refuse(args, kCasArgCount);
  const ExprNode* first = CasFirst(args);
  // A first argument that is a matrix of plain elements is taken as a row. If its own first
  // element is a matrix, it is already a full one, and the element check below refuses it as
  // nested too deep.
  if (first->op == kOpMatrix && first->argc > 0 && CasFirst(first)->op != kOpMatrix) {
    for (ExprCell* c = CasRest(args);; c = CasCellNext(c)) {
      const ExprNode* row = c ? CasCellArg(c) : nullptr;
      // The loop's only normal end: c is null after the last row, or at once when there is a
      // single row. Leaving here keeps CasCellNext from being called on null.
      if (!row) break;
      if (row->op != kOpMatrix) return CasFailWithError(args, kCasWrongType);
      // Every row is measured against the first, so [[1,2],[3]] fails with the dimension error.
      if (row->argc != first->argc) return CasFailWithError(args, kCasDimension);
    }
    // The argument list itself is turned into the matrix, and its numeric flag must then be worked
    // out again for the new node.
    args->op = kOpMatrix;
    CasUpdateNumericFlag(args);
    return args;
  }
  // The first argument isn't a row, so these must be plain elements. The search goes below the top
  // level, so [1,[2,3]] is refused, and so is an element with a relation deep inside it.
  if (CasAnyNode(args, IsListRelationLogicOrMatrix)) return CasFailWithError(args, kCasWrongType);
  args->op = kOpMatrix;
  CasUpdateNumericFlag(args);
  return args;
}

ExprNode* CasParseDerivative(ExprNode* x, int primes) {
  if (x->op != kOpName || primes < 1 || primes > 3) return CasErrorFree1(x, kCasSyntax);
  // One, two or three primes give ops 93, 94 and 95, so y'' becomes op 94. The range test above
  // keeps other counts from landing on unrelated ops.
  return CasMakeUnaryPlain(92 + primes, x);
}

// Builds y'(0) as a call with two parts, the derivative and a list of arguments. This is the shape
// CasParseNameCall gives a user function, except that the derivative stands in the place of the
// name.
ExprNode* CasParseDerivCall(ExprNode* derivative, ExprNode* args) {
  if (!args) return CasErrorFree1(derivative, kCasSyntax);
  args->op = kOpList;
  CasUpdateNumericFlag(args);
  return CasCheckCommandArgs(kOpCall, CasMakeBinaryPlain(kOpArgList, derivative, args), 1);
}

ExprNode* CasParseName(const char* text) {
  // Constants are looked up before the length is tested, so a reserved name isn't held to the
  // limit for variables.
  if (const int op = CasLookupConstantName(text)) return ConstantNode(op);
  if (CasStrLen(text) > kNameMax) return CasMakeError(kCasSyntax);
  // Only the constant character alone is the constant: a name that starts
  // with one (pi followed by r) stays the name it was written as.
  if (static_cast<unsigned char>(text[0]) == 0xE4 && CasStrLen(text) == 2) return CasParseConstToken(text);
  return CasNameNode(text);
}

// Packs the first two bytes into one token, the first as the high byte. The unsigned casts stop
// bytes above 0x7F from being sign-extended into the other half, and the test on text[0] avoids
// reading past the terminator of an empty text.
ExprNode* CasParseConstToken(const char* text) {
  const uint16_t token = static_cast<uint16_t>((static_cast<unsigned char>(text[0]) << 8) |
                                               static_cast<unsigned char>(text[0] ? text[1] : 0));
  if (const int op = CasConstTokenToOp(token)) return ConstantNode(op);
  // A token that matches no constant isn't an error; it stays a name.
  return CasNameNode(text);
}

// Outside text evaluation the variable's value goes straight into the tree, so the parsed
// expression no longer mentions the variable. Names that are too long give an error node, while a
// failed recall is thrown; callers have to expect both.
ExprNode* CasParseFolderVar(const char* folder, const char* name) {
  if (CasStrLen(folder) > kNameMax || CasStrLen(name) > kNameMax) return CasMakeError(kCasSyntax);
  if (InTextEval()) return FolderText(folder, name);
  return RecallOrRaise(folder, name);
}

// Resolves a name held in a string variable: if the variable contains "a", the result is what
// CasParseName gives for a. This takes one step only, so the target isn't resolved as an
// indirection again. In text evaluation nothing is looked up.
ExprNode* CasParseIndirect(const char* folder, const char* name) {
  if (InTextEval()) {
    // The size allows for the # sign, a name of full length and the terminator.
    char text[kCasTokenTextMax + 2] = "#";
    std::strncat(text, name, kCasTokenTextMax);
    return CasTextNode(text);
  }
  // The folder may be null here, unlike in CasParseFolderVar, so it is tested before it is
  // measured and is passed on below as an empty string.
  if ((folder && CasStrLen(folder) > kNameMax) || CasStrLen(name) > kNameMax) return CasMakeError(kCasSyntax);
  ExprNode* value = RecallOrRaise(folder ? folder : "", name);
  if (value->op != kOpString) return CasErrorFree1(value, 32);
  const char* text = CasLeafText(value);
  // A string leaf without content counts as empty, and its text isn't measured.
  const int length = value->first ? CasStrLen(text) : 0;
  if (length == 0) return CasErrorFree1(value, 38);
  // Strings of 1 to 18 bytes go on to the name parser; from 19 on the error is thrown instead of
  // being returned as a node.
  if (length >= 19) CasThrow(39);
  // Both buffers start zeroed, so an empty first byte of targetFolder can later mean that the
  // string named no folder.
  char targetFolder[kCasTokenTextMax + 1] = {};
  char targetName[kCasTokenTextMax + 1] = {};
  const int code = CasInterpreterParseVarName(text, length, targetFolder, targetName);
  // The text belongs to value, so value can be freed only after the parser has read it.
  CasFreeTree(value);
  if (code != 0) return CasMakeError(code);
  // Text evaluation was dealt with at the top, so a target with a folder is recalled here. One
  // without a folder goes through CasParseName, where it may also turn out to be a constant.
  if (targetFolder[0]) return CasParseFolderVar(targetFolder, targetName);
  return CasParseName(targetName);
}

// Turns m[1,2] into op 166 with the arguments m, 1, 2, the op that the element command has. At
// most two indexes are accepted, and a reserved constant can't be indexed.
ExprNode* CasParseElement(const char* name, ExprNode* args) {
  if (!args || CasLookupConstantName(name) || CasStrLen(name) > kNameMax || args->argc > 2)
    return Refuse(args, kCasSyntax);
  // The name goes in after the count has been tested; put in earlier, it would count as one of the
  // two indexes.
  CasPrependArg(args, CasNameNode(name));
  args->op = 166;
  CasUpdateNumericFlag(args);
  return args;
}

ExprNode* CasParseFolderElement(const char* folder, const char* name, ExprNode* args) {
  if (!args || CasLookupConstantName(name) || CasLookupConstantName(folder) || CasStrLen(name) > kNameMax ||
      CasStrLen(folder) > kNameMax || args->argc > 2)
    return Refuse(args, kCasSyntax);
  // The recall waits until the checks have passed, since it can throw. In text evaluation the
  // first argument is the folder text, otherwise the recalled value itself, not a name.
  CasPrependArg(args, InTextEval() ? FolderText(folder, name) : RecallOrRaise(folder, name));
  args->op = 166;
  CasUpdateNumericFlag(args);
  return args;
}

// A known command name wins over a user function of the same name. Anything else becomes a call
// node, so f(1,2) is the name f with the list {1,2}, and f() is f with an empty list. Both paths
// end in CasCheckCommandArgs.
ExprNode* CasParseNameCall(const char* name, ExprNode* args) {
  // Noted before the lookup, which gets the address of args and may put a list there; afterwards a
  // null test could no longer tell that the parentheses were empty.
  const bool emptyParens = !args;
  int op = CasRecogniseCommandName(name, &args);
  if (op == 0) {
    // A call of a user function or program: (name, list of the arguments).
    if (CasStrLen(name) > kNameMax) return Refuse(args, kCasSyntax);
    ExprNode* list = ArgsOrEmpty(args);
    list->op = kOpList;
    CasUpdateNumericFlag(list);
    return CasCheckCommandArgs(kOpCall, CasMakeBinaryPlain(kOpArgList, CasNameNode(name), list), 1);
  }
  // Drops whatever the lookup put in for empty parentheses, so a command such as rand reaches the
  // check with an empty list. For other commands that list is kept.
  if (emptyParens && TakesNoArguments(op)) {
    CasFreeTree(args);
    args = nullptr;
  }
  return CasCheckCommandArgs(op, ArgsOrEmpty(args), 1);
}

// The counterpart of CasParseNameCall for command tokens. An unknown token is a syntax error and
// isn't tried as a user function.
ExprNode* CasParseTokenCall(const char* token, ExprNode* args) {
  const bool emptyParens = !args;
  const int op = CasTokenCommand(token, &args);
  if (op == 0) {
    // A token no command answers to: nothing can evaluate it.
    CasParseErrorHook();
    return Refuse(args, kCasSyntax);
  }
  // Empty parentheses stand for the last answer when the fresh flag is set, otherwise for an
  // argument count error placed inside the list. This is skipped when the lookup has already
  // supplied arguments or the command takes none.
  if (emptyParens && !args && !TakesNoArguments(op))
    args = CasMakeUnaryPlain(kOpArgList, CasGetFreshFlag() ? CasNewNode(kOpAns, 0) : CasMakeError(kCasArgCount));
  return CasCheckCommandArgs(op, ArgsOrEmpty(args), 1);
}

// No command lookup takes place, so a name written with a folder means a user function even if it
// is spelled like a command. The callee stays a text leaf in every mode and isn't recalled here as
// CasParseFolderVar would do.
ExprNode* CasParseFolderCall(const char* folder, const char* name, ExprNode* args) {
  if (CasStrLen(folder) > kNameMax || CasStrLen(name) > kNameMax) return Refuse(args, kCasSyntax);
  ExprNode* list = ArgsOrEmpty(args);
  list->op = kOpList;
  CasUpdateNumericFlag(list);
  return CasCheckCommandArgs(kOpCall, CasMakeBinaryPlain(kOpArgList, FolderText(folder, name), list), 1);
}

ExprNode* CasParseStore(ExprNode* value, ExprNode* target) {
  // Value and target travel as a two-part list, value first. The target isn't examined here; that
  // is left to the argument check.
  return CasCheckCommandArgs(kOpStore, CasMakeBinaryPlain(kOpArgList, value, target), 1);
}
