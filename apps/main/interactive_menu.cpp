// The Interactive menu's trees, the name lookup and the dispatcher.
#include "apps/main/interactive_menu.h"

#include <cstring>
#include <memory>

#include "apps/main/command_dialog.h"
#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"
#include "math2d/edit/math_engine_services.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_window.h"

namespace {

// Both flags have to be nonzero: separator rows and submenu rows have command 0, and FindName
// takes a row with command 0 and flags 0 as the end of its list.
constexpr uint16_t kItem = InteractiveMenuEntry::kItem;
constexpr uint16_t kSeparator = InteractiveMenuEntry::kSeparator;
// The object type the dispatcher checks before it casts the focused object to a MathEditControl.
// HistoryWindow has a constant of the same name with another value, 82.
constexpr uint8_t kLineType = 'X';
// A search goes no deeper than the trees do, with room to spare.
constexpr int kMaxDepth = 8;

// The two-byte characters: 0xEE51 the sum, 0xEE52 the product, 0xEE53 the integral,
// 0xEE78 the difference; Q with 0xECF3 and 0xECF1 the quartiles.
const InteractiveMenuEntry kFullSimpleInterest[] = {
    {"simpFV", -1, 679, kItem, nullptr},
    {"simpInt", -1, 678, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullCompoundInterest[] = {
    {"cmpdFV", -1, 684, kItem, nullptr},
    {"cmpdPmt", -1, 683, kItem, nullptr},
    {"cmpdPV", -1, 682, kItem, nullptr},
    {"cmpdIR", -1, 681, kItem, nullptr},
    {"cmpdN", -1, 680, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullCashFlow[] = {
    {"cashNFV", -1, 688, kItem, nullptr},
    {"cashPBP", -1, 687, kItem, nullptr},
    {"cashIRR", -1, 686, kItem, nullptr},
    {"cashNPV", -1, 685, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullAmortization[] = {
    {"amortSumPrn", -1, 693, kItem, nullptr},
    {"amortSumInt", -1, 692, kItem, nullptr},
    {"amortPrn", -1, 691, kItem, nullptr},
    {"amortInt", -1, 690, kItem, nullptr},
    {"amortBal", -1, 689, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullInterestConversion[] = {
    {"convNom", -1, 695, kItem, nullptr},
    {"convEff", -1, 694, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullCostSellMargin[] = {
    {"priceMargin", -1, 698, kItem, nullptr},
    {"priceSell", -1, 697, kItem, nullptr},
    {"priceCost", -1, 696, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullBondCalculation[] = {
    {"bondYieldTerm", -1, 703, kItem, nullptr},
    {"bondPriceTerm", -1, 702, kItem, nullptr},
    {"bondYieldDate", -1, 701, kItem, nullptr},
    {"bondPriceDate", -1, 700, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// A submenu row has a null name, a number in the second field where command rows have -1, and
// command 0, so a search goes into it but never returns its null name. The submenus here are the
// deepest ones: their rows lie at depth 2, counting the top list as 0.
const InteractiveMenuEntry kFullFinancial[] = {
    {nullptr, 1739, 0, kItem, kFullBondCalculation},
    {"dayCount", -1, 699, kItem, nullptr},
    {nullptr, 1736, 0, kItem, kFullCostSellMargin},
    {nullptr, 1735, 0, kItem, kFullInterestConversion},
    {nullptr, 1734, 0, kItem, kFullAmortization},
    {nullptr, 1733, 0, kItem, kFullCashFlow},
    {nullptr, 1732, 0, kItem, kFullCompoundInterest},
    {nullptr, 1731, 0, kItem, kFullSimpleInterest},
    {"", -1, 0, 0, nullptr},
};

// One menu can mix both ways of the dispatcher: 501 to 504 open a CommandDialog, while 577 to 588
// wrap the selection or, without one, ask for an expression. The number decides this, not the
// place in the menu, so a new command needs a number from the right range.
const InteractiveMenuEntry kFullTransformation[] = {
    {"toDMS", -1, 577, kItem, nullptr},
    {"dms", -1, 501, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"propFrac", -1, 578, kItem, nullptr},
    {"toFrac", -1, 579, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"trigToExp", -1, 580, kItem, nullptr},
    {"expToTrig", -1, 581, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"tCollect", -1, 582, kItem, nullptr},
    {"tExpand", -1, 583, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"collect", -1, 502, kItem, nullptr},
    {"combine", -1, 584, kItem, nullptr},
    {"factorOut", -1, 503, kItem, nullptr},
    {"rFactor", -1, 585, kItem, nullptr},
    {"factor", -1, 586, kItem, nullptr},
    {"expand", -1, 504, kItem, nullptr},
    {"simplify", -1, 587, kItem, nullptr},
    {"approx", -1, 588, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullAdvanced[] = {
    {"IFFT", -1, 505, kItem, nullptr},
    {"FFT", -1, 506, kItem, nullptr},
    {"invFourier", -1, 507, kItem, nullptr},
    {"fourier", -1, 508, kItem, nullptr},
    {"invLaplace", -1, 509, kItem, nullptr},
    {"laplace", -1, 510, kItem, nullptr},
    {"taylor", -1, 511, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"dSolve", -1, 512, kItem, nullptr},
    {"solve", -1, 513, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The names are more than labels: the dispatcher writes them into the command text, so the
// two-byte names here must stay the exact bytes the engine reads.
const InteractiveMenuEntry kFullCalculation[] = {
    {"numerator", -1, 589, kItem, nullptr},
    {"denominator", -1, 590, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"lcm", -1, 514, kItem, nullptr},
    {"gcd", -1, 515, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"fMax", -1, 516, kItem, nullptr},
    {"fMin", -1, 517, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"arcLen", -1, 518, kItem, nullptr},
    {"normal", -1, 519, kItem, nullptr},
    {"tanLine", -1, 520, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"mod", -1, 521, kItem, nullptr},
    {"rangeAppoint", -1, 522, kItem, nullptr},
    {"\xEE\x52", -1, 523, kItem, nullptr},
    {"\xEE\x51", -1, 524, kItem, nullptr},
    {"lim", -1, 525, kItem, nullptr},
    {"\xEE\x53", -1, 526, kItem, nullptr},
    {"impDiff", -1, 527, kItem, nullptr},
    {"diff", -1, 528, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullComplex[] = {
    {"compToTrig", -1, 591, kItem, nullptr},
    {"compToPol", -1, 592, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"cExpand", -1, 593, kItem, nullptr},
    {"im", -1, 594, kItem, nullptr},
    {"re", -1, 595, kItem, nullptr},
    {"conjg", -1, 596, kItem, nullptr},
    {"arg", -1, 597, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The first two commands, 529 and 530, stand in kFullMatrixCreate as well. A search returns the
// first hit, which is harmless as long as both places give the same name.
const InteractiveMenuEntry kFullListCreate[] = {
    {"matToList", -1, 529, kItem, nullptr},
    {"listToMat", -1, 530, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"sortD", -1, 598, kItem, nullptr},
    {"sortA", -1, 599, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"rotate", -1, 531, kItem, nullptr},
    {"shift", -1, 532, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"subList", -1, 533, kItem, nullptr},
    {"fill", -1, 534, kItem, nullptr},
    {"augment", -1, 535, kItem, nullptr},
    {"seq", -1, 536, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullListCalculation[] = {
    {"sumSeq", -1, 537, kItem, nullptr},
    {"sequence", -1, 538, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"polyEval", -1, 539, kItem, nullptr},
    {"percent", -1, 600, kItem, nullptr},
    {"\xEE\x78list", -1, 601, kItem, nullptr},
    {"cuml", -1, 602, kItem, nullptr},
    {"prod", -1, 540, kItem, nullptr},
    {"sum", -1, 541, kItem, nullptr},
    {"dim", -1, 603, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"variance", -1, 604, kItem, nullptr},
    {"stdDev", -1, 605, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"percentile", -1, 542, kItem, nullptr},
    {"Q\xEC\xF3", -1, 543, kItem, nullptr},
    {"Q\xEC\xF1", -1, 544, kItem, nullptr},
    {"mode", -1, 545, kItem, nullptr},
    {"median", -1, 546, kItem, nullptr},
    {"mean", -1, 547, kItem, nullptr},
    {"max", -1, 548, kItem, nullptr},
    {"min", -1, 549, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The name "fill" belongs to three commands, 534 for lists, 551 here and 566 for vectors, and
// "augment" likewise to 535, 552 and 567. A command is therefore identified by its number and
// never by its name.
const InteractiveMenuEntry kFullMatrixCreate[] = {
    {"matToList", -1, 529, kItem, nullptr},
    {"listToMat", -1, 530, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"diag", -1, 606, kItem, nullptr},
    {"subMat", -1, 550, kItem, nullptr},
    {"fill", -1, 551, kItem, nullptr},
    {"ident", -1, 607, kItem, nullptr},
    {"augment", -1, 552, kItem, nullptr},
    {"trn", -1, 608, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullMatrixCalculation[] = {
    {"colNorm", -1, 609, kItem, nullptr},
    {"colDim", -1, 610, kItem, nullptr},
    {"rowNorm", -1, 611, kItem, nullptr},
    {"rowDim", -1, 612, kItem, nullptr},
    {"rowAdd", -1, 553, kItem, nullptr},
    {"mRowAdd", -1, 554, kItem, nullptr},
    {"mRow", -1, 555, kItem, nullptr},
    {"swap", -1, 556, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"QR", -1, 557, kItem, nullptr},
    {"LU", -1, 558, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"eigVc", -1, 613, kItem, nullptr},
    {"eigVl", -1, 614, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"rref", -1, 615, kItem, nullptr},
    {"ref", -1, 616, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"rank", -1, 617, kItem, nullptr},
    {"norm", -1, 618, kItem, nullptr},
    {"det", -1, 619, kItem, nullptr},
    {"dim", -1, 620, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullVector[] = {
    {"toCyl", -1, 559, kItem, nullptr},
    {"toSph", -1, 560, kItem, nullptr},
    {"toPol", -1, 561, kItem, nullptr},
    {"toRect", -1, 562, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"dotP", -1, 563, kItem, nullptr},
    {"crossP", -1, 564, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"norm", -1, 623, kItem, nullptr},
    {"angle", -1, 565, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"unitV", -1, 621, kItem, nullptr},
    {"dim", -1, 622, kItem, nullptr},
    {"fill", -1, 566, kItem, nullptr},
    {"augment", -1, 567, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// Commands 568 to 570 get their text from the dialog as a whole instead of as a name with a
// bracket, whereas "not", 624, is an ordinary function of the expression range. The two solvers
// repeat rows of kFullAdvanced.
const InteractiveMenuEntry kFullEquation[] = {
    {"not", -1, 624, kItem, nullptr},
    {"xor", -1, 568, kItem, nullptr},
    {"or", -1, 569, kItem, nullptr},
    {"and", -1, 570, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"getLeft", -1, 625, kItem, nullptr},
    {"getRight", -1, 626, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"andConnect", -1, 571, kItem, nullptr},
    {"absExpand", -1, 627, kItem, nullptr},
    {"eliminate", -1, 572, kItem, nullptr},
    {"exchange", -1, 628, kItem, nullptr},
    {"rewrite", -1, 629, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"dSolve", -1, 512, kItem, nullptr},
    {"solve", -1, 513, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullAssistant[] = {
    {"invert", -1, 573, kItem, nullptr},
    {"replace", -1, 630, kItem, nullptr},
    {"arrange", -1, 631, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kFullDistribution[] = {
    {"hypergeoCDf", -1, 674, kItem, nullptr},
    {"hypergeoPDf", -1, 673, kItem, nullptr},
    {"geoCDf", -1, 651, kItem, nullptr},
    {"geoPDf", -1, 650, kItem, nullptr},
    {"poissonCDf", -1, 649, kItem, nullptr},
    {"poissonPDf", -1, 648, kItem, nullptr},
    {"binomialCDf", -1, 647, kItem, nullptr},
    {"binomialPDf", -1, 646, kItem, nullptr},
    {"fCDf", -1, 645, kItem, nullptr},
    {"fPDf", -1, 644, kItem, nullptr},
    {"chiCDf", -1, 643, kItem, nullptr},
    {"chiPDf", -1, 642, kItem, nullptr},
    {"tCDf", -1, 641, kItem, nullptr},
    {"tPDf", -1, 640, kItem, nullptr},
    {"normCDf", -1, 638, kItem, nullptr},
    {"normPDf", -1, 637, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The numbers do not run in step with the rows (652 stands before 653 here), so nothing may derive
// a command from its row index.
const InteractiveMenuEntry kFullInvDistribution[] = {
    {"invHypergeoCDf", -1, 675, kItem, nullptr},
    {"invGeoCDf", -1, 657, kItem, nullptr},
    {"invPoissonCDf", -1, 656, kItem, nullptr},
    {"invBinomialCDf", -1, 655, kItem, nullptr},
    {"invFCDf", -1, 654, kItem, nullptr},
    {"invChiCDf", -1, 652, kItem, nullptr},
    {"invTCDf", -1, 653, kItem, nullptr},
    {"invNormCDf", -1, 639, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The full list without 502, 503, 504, 582, 583, 585 and 587. The rows kept have the same numbers
// and names as there, so a change to one of them has to be made in both lists.
const InteractiveMenuEntry kReducedTransformation[] = {
    {"toDMS", -1, 577, kItem, nullptr},
    {"dms", -1, 501, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"propFrac", -1, 578, kItem, nullptr},
    {"toFrac", -1, 579, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"trigToExp", -1, 580, kItem, nullptr},
    {"expToTrig", -1, 581, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"combine", -1, 584, kItem, nullptr},
    {"factor", -1, 586, kItem, nullptr},
    {"approx", -1, 588, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kReducedAdvanced[] = {
    {"IFFT", -1, 505, kItem, nullptr},
    {"FFT", -1, 506, kItem, nullptr},
    {"solve", -1, 513, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// Leaves out 519, 520 and 527 of the full list. While the reduced tree is active their types find
// no name, and the dispatcher returns 0 for them.
const InteractiveMenuEntry kReducedCalculation[] = {
    {"numerator", -1, 589, kItem, nullptr},
    {"denominator", -1, 590, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"lcm", -1, 514, kItem, nullptr},
    {"gcd", -1, 515, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"fMax", -1, 516, kItem, nullptr},
    {"fMin", -1, 517, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"arcLen", -1, 518, kItem, nullptr},
    {"mod", -1, 521, kItem, nullptr},
    {"rangeAppoint", -1, 522, kItem, nullptr},
    {"\xEE\x52", -1, 523, kItem, nullptr},
    {"\xEE\x51", -1, 524, kItem, nullptr},
    {"lim", -1, 525, kItem, nullptr},
    {"\xEE\x53", -1, 526, kItem, nullptr},
    {"diff", -1, 528, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// The full list less 537 and 538 and the separator that followed them.
const InteractiveMenuEntry kReducedListCalculation[] = {
    {"polyEval", -1, 539, kItem, nullptr},
    {"percent", -1, 600, kItem, nullptr},
    {"\xEE\x78list", -1, 601, kItem, nullptr},
    {"cuml", -1, 602, kItem, nullptr},
    {"prod", -1, 540, kItem, nullptr},
    {"sum", -1, 541, kItem, nullptr},
    {"dim", -1, 603, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"variance", -1, 604, kItem, nullptr},
    {"stdDev", -1, 605, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {"percentile", -1, 542, kItem, nullptr},
    {"Q\xEC\xF3", -1, 543, kItem, nullptr},
    {"Q\xEC\xF1", -1, 544, kItem, nullptr},
    {"mode", -1, 545, kItem, nullptr},
    {"median", -1, 546, kItem, nullptr},
    {"mean", -1, 547, kItem, nullptr},
    {"max", -1, 548, kItem, nullptr},
    {"min", -1, 549, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

const InteractiveMenuEntry kReducedEquation[] = {
    {"not", -1, 624, kItem, nullptr},
    {"xor", -1, 568, kItem, nullptr},
    {"or", -1, 569, kItem, nullptr},
    {"and", -1, 570, kItem, nullptr},
    {"solve", -1, 513, kItem, nullptr},
    {"", -1, 0, 0, nullptr},
};

// Where a list stands here decides just the order of the search, which goes down into a submenu
// before it takes the next row. A command listed twice, such as 513, is found under kFullEquation
// before kFullAdvanced.
const InteractiveMenuEntry kFullTree[] = {
    {"apply", -1, 632, kItem, nullptr},
    {"Define", -1, 574, kItem, nullptr},
    {nullptr, 1567, 0, kItem, kFullFinancial},
    {nullptr, 2239, 0, kItem, kFullInvDistribution},
    {nullptr, 1994, 0, kItem, kFullDistribution},
    {nullptr, 1253, 0, kItem, kFullAssistant},
    {nullptr, 1252, 0, kItem, kFullEquation},
    {nullptr, 1203, 0, kItem, kFullVector},
    {nullptr, 1251, 0, kItem, kFullMatrixCalculation},
    {nullptr, 1250, 0, kItem, kFullMatrixCreate},
    {nullptr, 1249, 0, kItem, kFullListCalculation},
    {nullptr, 1248, 0, kItem, kFullListCreate},
    {nullptr, 1247, 0, kItem, kFullComplex},
    {nullptr, 1246, 0, kItem, kFullCalculation},
    {nullptr, 1570, 0, kItem, kFullAdvanced},
    {nullptr, 1245, 0, kItem, kFullTransformation},
    {"", -1, 0, 0, nullptr},
};

// Five submenus are shared with the full tree (vector, both matrix lists, list creation and
// complex), so an edit to one of those shows in both trees. The financial, distribution and
// assistant menus and "apply" are absent.
const InteractiveMenuEntry kReducedTree[] = {
    {"Define", -1, 574, kItem, nullptr},
    {nullptr, 1252, 0, kItem, kReducedEquation},
    {nullptr, 1203, 0, kItem, kFullVector},
    {nullptr, 1251, 0, kItem, kFullMatrixCalculation},
    {nullptr, 1250, 0, kItem, kFullMatrixCreate},
    {nullptr, 1249, 0, kItem, kReducedListCalculation},
    {nullptr, 1248, 0, kItem, kFullListCreate},
    {nullptr, 1247, 0, kItem, kFullComplex},
    {nullptr, 1246, 0, kItem, kReducedCalculation},
    {nullptr, 1570, 0, kItem, kReducedAdvanced},
    {nullptr, 1245, 0, kItem, kReducedTransformation},
    {"", -1, 0, 0, nullptr},
};
// Describes the last dispatch alone: InteractiveCommandDispatch clears it on entry and sets it
// when a selection is too long for a dialog field, so it has to be read before the next command
// runs.
bool g_textTooLong = false;

// Runs the dialog modally and returns its result, which the dispatcher compares with
// CommandDialog::kOkId. An object that is not a UiWindow, or a null one, gives 1003 without
// anything being shown.
int DefaultRunner(UiObject* dialog) {
  auto* window = dynamic_cast<UiWindow*>(dialog);
  return window ? window->RunModal(true, false) : 1003;
}

// The dispatcher calls this without a null check. It starts as DefaultRunner, and
// InteractiveSetDialogRunner puts DefaultRunner in place of null, so it always holds a function.
InteractiveDialogRunner g_runner = DefaultRunner;

// Searches depth first for the row whose command makes this menu type. The command is written on a
// hit alone, so callers preset it to 0, and it may be null. The name returned is a string literal
// of the tables and stays valid after the search. The depth limit ends the recursion should a
// submenu ever lead back to itself.
const char* FindName(const InteractiveMenuEntry* list, uint16_t type, uint16_t* command, int depth) {
  if (!list || depth > kMaxDepth) return nullptr;
  // Both fields are tested because separators and submenu rows have command 0 too; stopping at
  // command 0 alone would cut a list off at its first separator.
  for (const InteractiveMenuEntry* e = list; e->command != 0 || e->flags != 0; ++e) {
    if (e->submenu) {
      if (const char* found = FindName(e->submenu, type, command, depth + 1)) return found;
    }
    // A menu type is the command times 16 plus 136: 586, "factor", gives 9376 + 136 = 9512.
    // Command 0 is excluded first, as separators would otherwise answer to type 136. The cast
    // matches the width of type; the largest command here, 703, gives 11384 and fits.
    if (e->command != 0 && static_cast<uint16_t>(e->command * 16 + 136) == type) {
      if (command) *command = e->command;
      return e->name;
    }
  }
  return nullptr;
}

// A line takes Interactive commands while it can be edited (a result line cannot).
bool TakesCommands(MathEditControl* line) { return line && line->AcceptsEdits(); }

// The text of a command put into the line in place of its selection.
void PutCommand(MathEditControl* line, const std::string& text) {
  // The text goes through the engine, so the line receives a math node and not plain characters.
  // When the engine gives no node, the line and its selection stay as they were.
  NodeRef node = MathEngine().CasEvaluateToMathNode(MbString(text.c_str()), false, false, true, nullptr, nullptr);
  if (!node.Raw()) return;
  // The line is given a clone, so it does not share the node that came from the engine.
  line->InsertNode(NodeRef(node->Clone()));
}

// Gets the line's text with the selection marked by a select( ) wrapper, lets the engine reformat
// it, and cuts out what the wrapper holds. The result is empty when the text has no wrapper, and
// the dialogs then start with an empty selection.
std::string LineSelection(MathEditControl* line) {
  MbString text;
  line->GetText(&text, true);
  MathEngine().CasReformatStringInPlace(&text);
  return SelectedTextFromLine(std::string(text.Text(), static_cast<size_t>(text.ByteLength())));
}

}  // namespace

// The two trees are also given out directly, so a caller can search or show one whatever the
// current symbolic block is.
const InteractiveMenuEntry* InteractiveMenuFullTree() { return kFullTree; }
const InteractiveMenuEntry* InteractiveMenuReducedTree() { return kReducedTree; }

const InteractiveMenuEntry* InteractiveMenuTree() {
  // The symbolic block comes back as a pointer whose value is a small number; it is compared as
  // such and never followed. Value 2 selects the reduced tree and any other value the full one.
  return CasGetSymbolicBlock() == reinterpret_cast<const void*>(2) ? kReducedTree : kFullTree;
}

// Starts the search at depth 0, so callers need not know about the depth count.
const char* InteractiveMenuFindName(const InteractiveMenuEntry* list, uint16_t type, uint16_t* command) {
  return FindName(list, type, command, 0);
}

// Puts the name with an opening bracket before the selection and a closing bracket after it: type
// 9512 around x^2-1 gives factor(x^2-1). Returns 0 and leaves the line alone when the type is not
// in the list or there is no line. Whether the line may be edited is for the caller to check.
int InteractiveMenuWrapSelection(MathEditControl* line, const InteractiveMenuEntry* list, uint16_t type) {
  uint16_t command = 0;
  const char* name = InteractiveMenuFindName(list, type, &command);
  if (!name || !line) return 0;
  line->WrapSelection(MbString((std::string(name) + "(").c_str()), MbString(")"));
  return 1;
}

// Returns what stands inside the first select( ) of the text, with inner brackets counted so that
// the match is the wrapper's own. In "1+select(sin(x))" the rest is "sin(x))"; the depth goes 1,
// 2, 1, 0, and the last bracket ends the result "sin(x)".
std::string SelectedTextFromLine(const std::string& text) {
  const size_t at = text.find("select(");
  if (at == std::string::npos) return std::string();
  // 7 is the length of "select(", so the rest starts just behind the wrapper's bracket, which is
  // why the depth starts at 1.
  const std::string rest = text.substr(at + 7);
  int depth = 1;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '(') ++depth;
    if (rest[i] == ')' && --depth == 0) return rest.substr(0, i);
  }
  // Reached when the wrapper is never closed. The inner brackets still open are closed, but not
  // the wrapper's: "select(sin(x" leaves depth 2 and gives "sin(x)". The depth is at least 1 here,
  // since reaching 0 returns from the loop, so the count cannot go below zero.
  return rest + std::string(static_cast<size_t>(depth - 1), ')');
}

bool InteractiveTextTooLongGet() { return g_textTooLong; }

// Returns the previous runner so that a caller can put it back afterwards; null restores
// DefaultRunner.
InteractiveDialogRunner InteractiveSetDialogRunner(InteractiveDialogRunner runner) {
  InteractiveDialogRunner old = g_runner;
  g_runner = runner ? runner : DefaultRunner;
  return old;
}

// Gives the label number for the ExpressionDialog of a command of the expression range. The groups
// do not overlap, so the order of the tests is free: 619 is left out of 615 to 618 and has its own
// group. Commands without a group, such as 586 or 632, give -1.
int32_t InteractiveExpressionLabel(uint16_t c) {
  if (c == 580 || c == 582 || c == 583) return 2006;
  if (c == 581) return 2005;
  if (c == 589 || c == 590) return 2007;
  if (c >= 591 && c <= 597) return 2008;
  if (c >= 598 && c <= 605) return 1996;
  if (c == 606 || c == 613 || c == 614 || c == 619) return 2010;
  if (c == 607) return 2009;
  if ((c >= 608 && c <= 612) || (c >= 615 && c <= 618) || c == 620) return 1292;
  if (c >= 621 && c <= 623) return 1303;
  if (c == 625 || c == 626 || c == 628 || c == 629) return 2011;
  if (c == 627) return 1310;
  return -1;
}

namespace {

// A range of commands, both ends included, and the function that builds their dialog. The makers
// share one signature because the dialog constructors differ in the order and number of their
// arguments.
struct DialogMaker {
  uint16_t first;
  uint16_t last;
  CommandDialog* (*make)(uint16_t command, const char* name, const std::string& selection);
};

CommandDialog* MakePlain(uint16_t c, const char* n, const std::string& s) { return new CommandDialog(c, n, s); }
CommandDialog* MakeSecond(uint16_t c, const char* n, const std::string& s) {
  return new SecondFieldOptionDialog(c, n, s);
}
// The flag passed on is true for 505 and 506, "IFFT" and "FFT", and false for 507 and 508. The
// dialog does not get the command number itself.
CommandDialog* MakeTransform(uint16_t c, const char* n, const std::string& s) {
  return new TransformScaleDialog(n, s, c == 505 || c == 506);
}
CommandDialog* MakeLaplace(uint16_t, const char* n, const std::string& s) { return new LaplaceDialog(n, s); }
CommandDialog* MakeDSolve(uint16_t, const char* n, const std::string& s) { return new DSolveDialog(n, s); }
CommandDialog* MakeSolve(uint16_t, const char* n, const std::string& s) { return new SolveDialog(n, s); }
CommandDialog* MakeExtremum(uint16_t c, const char* n, const std::string& s) { return new ExtremumDialog(c, n, s); }
CommandDialog* MakeIntegral(uint16_t, const char* n, const std::string& s) { return new IntegralDialog(n, s); }
CommandDialog* MakeDiff(uint16_t, const char* n, const std::string& s) { return new DiffDialog(n, s); }
CommandDialog* MakeTwoList(uint16_t c, const char* n, const std::string& s) {
  return new TwoListOptionDialog(c, n, s);
}
// This constructor and that of FinancialDialog take the command last, unlike the CommandDialog
// one.
CommandDialog* MakeDistribution(uint16_t c, const char* n, const std::string& s) {
  return new DistributionDialog(n, s, c);
}
CommandDialog* MakeFinancial(uint16_t c, const char* n, const std::string& s) {
  return new FinancialDialog(n, s, c);
}

// Command ranges to the makers of their dialogs.
const DialogMaker kMakers[] = {
    {501, 503, MakePlain},      {504, 504, MakeSecond},     {505, 508, MakeTransform},
    {509, 509, MakePlain},      {510, 510, MakeLaplace},    {511, 511, MakePlain},
    {512, 512, MakeDSolve},     {513, 513, MakeSolve},      {514, 515, MakePlain},
    {516, 517, MakeExtremum},   {518, 525, MakePlain},      {526, 526, MakeIntegral},
    {527, 527, MakePlain},      {528, 528, MakeDiff},       {529, 536, MakePlain},
    {537, 538, MakeTwoList},    {539, 539, MakePlain},      {540, 541, MakeSecond},
    {542, 542, MakeTwoList},    {543, 549, MakeSecond},     {550, 550, MakePlain},
    {551, 551, MakeTwoList},    {552, 558, MakePlain},      {559, 562, MakeSecond},
    {563, 574, MakePlain},      {637, 657, MakeDistribution}, {673, 675, MakeDistribution},
    {678, 703, MakeFinancial},
};

}  // namespace

// Returns a new dialog that the caller owns, or null for a command outside the ranges, such as
// 577, which belongs to the expression path. The ranges do not overlap, so at most one fits.
// Neighbours may differ: 509 gets the plain dialog and 510 the Laplace one, and "fill" gets a
// two-list dialog as 551 but a plain one as 534 and 566.
CommandDialog* InteractiveMakeDialog(uint16_t command, const char* name, const std::string& selection) {
  for (const DialogMaker& m : kMakers)
    if (command >= m.first && command <= m.last) return m.make(command, name, selection);
  return nullptr;
}

// Carries out a menu type on the focused line. Dialog commands take the selection into a dialog
// and replace it with the finished text; expression commands wrap the selection or ask for an
// expression. Returns 0 when the type or line does not fit, the dialog is not confirmed or "apply"
// lacks a selection. A return of 1 also covers a selection that was too long, which
// InteractiveTextTooLongGet tells apart.
int InteractiveCommandDispatch(UiObject* focused, uint16_t type) {
  g_textTooLong = false;
  // The type is compared before the cast, so another kind of object, or no focus at all, gives a
  // null line, which both branches below turn down.
  auto* line = focused && focused->type == kLineType ? dynamic_cast<MathEditControl*>(focused) : nullptr;
  // In command numbers these are 500 to 575 and 636 to 704, and the expression range below is 576
  // to 633. The bounds are wider than the tables and take in values that belong to no command; the
  // name lookup sorts those out.
  const bool dialogRange = (type >= 8136 && type <= 9336) || (type >= 10312 && type <= 11400);
  const bool expressionRange = type >= 9352 && type <= 10264;
  if (dialogRange) {
    if (!TakesCommands(line)) return 0;
    // Read before the dialog exists, since the dialog is built with this text as its starting
    // content.
    const std::string selection = LineSelection(line);
    uint16_t command = 0;
    const char* name = InteractiveMenuFindName(InteractiveMenuTree(), type, &command);
    if (!name) return 0;
    // A selection of exactly kCommandFieldBytes is refused too, so at most one byte less reaches a
    // dialog field. The line is not changed.
    if (selection.size() >= static_cast<size_t>(kCommandFieldBytes)) {
      g_textTooLong = true;
      return 1;
    }
    std::unique_ptr<CommandDialog> dialog(InteractiveMakeDialog(command, name, selection));
    if (!dialog) return 0;
    const int result = g_runner(dialog.get());
    // Not confirmed: the line keeps its content and selection and is just drawn again.
    if (result != CommandDialog::kOkId) {
      line->Invalidate(line->clientRect);
      line->Redraw();
      return 0;
    }
    std::string text;
    // For 568 to 570 the dialog is handed the name and builds the complete text, so no name and
    // bracket are put in front; "Define", 574, has a builder of its own.
    if (command >= 568 && command <= 570) {
      text = dialog->BuildArgumentText(name);
    } else if (command == 574) {
      text = dialog->BuildDefineText(name);
    } else {
      // The null name asks for the arguments alone. A scale or tail setting is then worked into
      // them, for the dialogs that have one, before the function name goes in front.
      std::string arguments = dialog->BuildArgumentText(nullptr);
      if (auto* scale = dynamic_cast<TransformScaleDialog*>(dialog.get())) arguments = scale->AppendScale(arguments);
      if (auto* dist = dynamic_cast<DistributionDialog*>(dialog.get()))
        if (command == DistributionDialog::kInvNormCommand) arguments = dist->TailPrefix(arguments);
      // Just the opening bracket is added, unlike in the expression branch below, so the arguments
      // text has to bring the closing one.
      text = std::string(name) + "(" + arguments;
    }
    // The text is complete and held in a local string by now, so the dialog can go before the
    // focus returns to the line. The scale and dist pointers above must not be used past this
    // point.
    dialog.reset();
    if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(line);
    PutCommand(line, text);
    return 1;
  }
  if (expressionRange) {
    if (!line) return 0;
    const bool selected = line->selectionShown;
    // This is type 10248, "apply". It works on a selection alone, so without one a message is
    // shown instead of the expression dialog. The test comes before the name lookup and so holds
    // for both trees.
    if (type == 632 * 16 + 136 && !selected) {
      SysMessageBox box;
      box.title = MsgGetText(340);
      box.text = MsgGetText(1451);
      box.style = 0x22;
      SysShowMessageBox(box);
      return 0;
    }
    if (!selected) {
      uint16_t command = 0;
      const char* name = InteractiveMenuFindName(InteractiveMenuTree(), type, &command);
      if (!name) return 0;
      // Without a selection there is nothing to wrap, so the argument is asked for. A label of -1
      // is passed on for commands that have none of their own.
      std::unique_ptr<ExpressionDialog> dialog(new ExpressionDialog(name, InteractiveExpressionLabel(command)));
      if (g_runner(dialog.get()) != CommandDialog::kOkId) return 0;
      std::string text = dialog->Text();
      dialog.reset();
      // An empty field stands for the last answer: "factor" confirmed without input puts
      // factor(ans) into the line.
      if (text.empty()) text = "ans";
      if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(line);
      PutCommand(line, std::string(name) + "(" + text + ")");
      return 1;
    }
    if (!TakesCommands(line)) return 0;
    // With a selection no dialog appears; the brackets go straight around it, and the result is 0
    // if the active tree lacks the command.
    return InteractiveMenuWrapSelection(line, InteractiveMenuTree(), type);
  }
  return 0;
}
