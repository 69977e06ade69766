// The Action menu's tables and the insertion of a chosen command's name.
#include "cas/applayer/action_menu.h"

#include <cstdint>

#include "cas/core/cas_settings.h"
#include "math2d/edit/math_edit_control.h"

namespace {

// The menu's messages: commands 300 to 478.
constexpr uint16_t kFirstMessage = 4936;
// A command's message is command · 16 + 136, so 300 gives 4936 and 478 gives 7784. Both ends
// belong to the range.
constexpr uint16_t kLastMessage = 7784;
// The type bytes of the two math edit controls.
constexpr uint8_t kEditControlType = 'X';
// Only controls with one of these two type bytes are cast to MathEditControl, so a new kind of
// edit control must be added to both checks below.
constexpr uint8_t kResultControlType = 'Y';
// A submenu search goes no deeper than the tables do, with room to spare.
constexpr int kMaxMenuDepth = 8;

// The summation sign is 0xEE51 and the product sign 0xEE52, as the
// character set and the templates have them.
const ActionMenuEntry kFullkCommand[] = {
    {nullptr, 1572, 2401, ActionMenuEntry::kItem, nullptr},
    {"DelVar", -1, 426, ActionMenuEntry::kItem, nullptr},
    {"Clear_a_z", -1, 413, ActionMenuEntry::kItem, nullptr},
    {"DispStat", -1, 425, ActionMenuEntry::kItem, nullptr},
    {"Define", -1, 424, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 301 to 304 use the default form of insertion: message 4952 selects 301 and inserts
// "bondYieldTerm(". The closing row with command 0 and flags 0 ends the scan, which has no other
// length to go by.
const ActionMenuEntry kFullkBondCalculation[] = {
    {"bondYieldTerm", -1, 301, ActionMenuEntry::kItem, nullptr},
    {"bondPriceTerm", -1, 302, ActionMenuEntry::kItem, nullptr},
    {"bondYieldDate", -1, 303, ActionMenuEntry::kItem, nullptr},
    {"bondPriceDate", -1, 304, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The numbers go from 306 to 308 because 305 is dayCount, which sits directly in the parent table.
const ActionMenuEntry kFullkCostSellMargin[] = {
    {"priceMargin", -1, 306, ActionMenuEntry::kItem, nullptr},
    {"priceSell", -1, 307, ActionMenuEntry::kItem, nullptr},
    {"priceCost", -1, 308, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Messages 5080 and 5096 lead to these two rows, which insert "convNom(" and "convEff(".
const ActionMenuEntry kFullkInterestConversion[] = {
    {"convNom", -1, 309, ActionMenuEntry::kItem, nullptr},
    {"convEff", -1, 310, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 311 to 315 answer to messages 5112 to 5176, in steps of 16. A message between two steps
// matches no row.
const ActionMenuEntry kFullkAmortization[] = {
    {"amortSumPrn", -1, 311, ActionMenuEntry::kItem, nullptr},
    {"amortSumInt", -1, 312, ActionMenuEntry::kItem, nullptr},
    {"amortPrn", -1, 313, ActionMenuEntry::kItem, nullptr},
    {"amortInt", -1, 314, ActionMenuEntry::kItem, nullptr},
    {"amortBal", -1, 315, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The row order sets only the order of the search; the number in each row decides what a message
// inserts. Here 316 to 319 run in sequence.
const ActionMenuEntry kFullkCashFlow[] = {
    {"cashNFV", -1, 316, ActionMenuEntry::kItem, nullptr},
    {"cashPBP", -1, 317, ActionMenuEntry::kItem, nullptr},
    {"cashIRR", -1, 318, ActionMenuEntry::kItem, nullptr},
    {"cashNPV", -1, 319, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 320 to 324 answer to messages 5256 to 5320, and each name is inserted with an opening
// parenthesis.
const ActionMenuEntry kFullkCompoundInterest[] = {
    {"cmpdFV", -1, 320, ActionMenuEntry::kItem, nullptr},
    {"cmpdPmt", -1, 321, ActionMenuEntry::kItem, nullptr},
    {"cmpdPV", -1, 322, ActionMenuEntry::kItem, nullptr},
    {"cmpdIR", -1, 323, ActionMenuEntry::kItem, nullptr},
    {"cmpdN", -1, 324, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 325 and 326 end the block of financial numbers that starts at 301.
const ActionMenuEntry kFullkSimpleInterest[] = {
    {"simpFV", -1, 325, ActionMenuEntry::kItem, nullptr},
    {"simpInt", -1, 326, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Rows that open a submenu have no text and command 0. The scan gets past them only because their
// flags are not 0, so the flags of such a row must never be cleared. dayCount is an ordinary
// command between them and is reached after the bond submenu has been searched.
const ActionMenuEntry kFullkFinancial[] = {
    {nullptr, 1739, 0, ActionMenuEntry::kItem, kFullkBondCalculation},
    {"dayCount", -1, 305, ActionMenuEntry::kItem, nullptr},
    {nullptr, 1736, 0, ActionMenuEntry::kItem, kFullkCostSellMargin},
    {nullptr, 1735, 0, ActionMenuEntry::kItem, kFullkInterestConversion},
    {nullptr, 1734, 0, ActionMenuEntry::kItem, kFullkAmortization},
    {nullptr, 1733, 0, ActionMenuEntry::kItem, kFullkCashFlow},
    {nullptr, 1732, 0, ActionMenuEntry::kItem, kFullkCompoundInterest},
    {nullptr, 1731, 0, ActionMenuEntry::kItem, kFullkSimpleInterest},
    {nullptr, -1, 0, 0, nullptr},
};

// The numbers jump from 333 to 335, as 334 belongs to diff in the calculation submenu. Giving 334
// to a new row here would make that row answer first, because this submenu is searched earlier.
const ActionMenuEntry kFullkInvDistribution[] = {
    {"invHypergeoCDf", -1, 327, ActionMenuEntry::kItem, nullptr},
    {"invGeoCDf", -1, 328, ActionMenuEntry::kItem, nullptr},
    {"invPoissonCDf", -1, 329, ActionMenuEntry::kItem, nullptr},
    {"invBinomialCDf", -1, 330, ActionMenuEntry::kItem, nullptr},
    {"invFCDf", -1, 331, ActionMenuEntry::kItem, nullptr},
    {"invChiCDf", -1, 332, ActionMenuEntry::kItem, nullptr},
    {"invTCDf", -1, 333, ActionMenuEntry::kItem, nullptr},
    {"invNormCDf", -1, 335, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The sixteen commands 336 to 351 come in pairs, the CDf name on the even number and the PDf name
// on the odd one that follows. Message 5736, for example, is command 350 and inserts "normCDf(".
const ActionMenuEntry kFullkDistribution[] = {
    {"hypergeoCDf", -1, 336, ActionMenuEntry::kItem, nullptr},
    {"hypergeoPDf", -1, 337, ActionMenuEntry::kItem, nullptr},
    {"geoCDf", -1, 338, ActionMenuEntry::kItem, nullptr},
    {"geoPDf", -1, 339, ActionMenuEntry::kItem, nullptr},
    {"poissonCDf", -1, 340, ActionMenuEntry::kItem, nullptr},
    {"poissonPDf", -1, 341, ActionMenuEntry::kItem, nullptr},
    {"binomialCDf", -1, 342, ActionMenuEntry::kItem, nullptr},
    {"binomialPDf", -1, 343, ActionMenuEntry::kItem, nullptr},
    {"fCDf", -1, 344, ActionMenuEntry::kItem, nullptr},
    {"fPDf", -1, 345, ActionMenuEntry::kItem, nullptr},
    {"chiCDf", -1, 346, ActionMenuEntry::kItem, nullptr},
    {"chiPDf", -1, 347, ActionMenuEntry::kItem, nullptr},
    {"tCDf", -1, 348, ActionMenuEntry::kItem, nullptr},
    {"tPDf", -1, 349, ActionMenuEntry::kItem, nullptr},
    {"normCDf", -1, 350, ActionMenuEntry::kItem, nullptr},
    {"normPDf", -1, 351, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Clear_a_z carries the same number 413 as in the command submenu, so either row inserts the same
// text. It gets a trailing space, while the other three names get an opening parenthesis.
const ActionMenuEntry kFullkAssistant[] = {
    {"Clear_a_z", -1, 413, ActionMenuEntry::kItem, nullptr},
    {"invert", -1, 352, ActionMenuEntry::kItem, nullptr},
    {"replace", -1, 353, ActionMenuEntry::kItem, nullptr},
    {"arrange", -1, 354, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The numbers 399 to 401 of xor, or and and are tied to the switch in InsertFrom, which puts a
// space on both sides of them. not, with 355, takes the default form and becomes "not(".
// Renumbering one of the three means changing the switch too.
const ActionMenuEntry kFullkEquationInequality[] = {
    {"not", -1, 355, ActionMenuEntry::kItem, nullptr},
    {"xor", -1, 399, ActionMenuEntry::kItem, nullptr},
    {"or", -1, 400, ActionMenuEntry::kItem, nullptr},
    {"and", -1, 401, ActionMenuEntry::kItem, nullptr},
    {"getLeft", -1, 356, ActionMenuEntry::kItem, nullptr},
    {"getRight", -1, 357, ActionMenuEntry::kItem, nullptr},
    {"andConnect", -1, 358, ActionMenuEntry::kItem, nullptr},
    {"absExpand", -1, 359, ActionMenuEntry::kItem, nullptr},
    {"eliminate", -1, 360, ActionMenuEntry::kItem, nullptr},
    {"exchange", -1, 361, ActionMenuEntry::kItem, nullptr},
    {"rewrite", -1, 362, ActionMenuEntry::kItem, nullptr},
    {"dSolve", -1, 363, ActionMenuEntry::kItem, nullptr},
    {"solve", -1, 364, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// norm, dim, fill and augment come back in other submenus under the same numbers. The first match
// ends the search, so a number that appears twice must have the same text in both places.
const ActionMenuEntry kFullkVector[] = {
    {"toCyl", -1, 365, ActionMenuEntry::kItem, nullptr},
    {"toSph", -1, 366, ActionMenuEntry::kItem, nullptr},
    {"toPol", -1, 367, ActionMenuEntry::kItem, nullptr},
    {"toRect", -1, 368, ActionMenuEntry::kItem, nullptr},
    {"dotP", -1, 369, ActionMenuEntry::kItem, nullptr},
    {"crossP", -1, 370, ActionMenuEntry::kItem, nullptr},
    {"norm", -1, 371, ActionMenuEntry::kItem, nullptr},
    {"angle", -1, 372, ActionMenuEntry::kItem, nullptr},
    {"unitV", -1, 373, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 377 to 392 are this submenu's own. norm (371) and dim (374) repeat rows of the vector
// submenu, which comes first in the full table and so answers their messages.
const ActionMenuEntry kFullkMatrixCalculation[] = {
    {"colNorm", -1, 377, ActionMenuEntry::kItem, nullptr},
    {"colDim", -1, 378, ActionMenuEntry::kItem, nullptr},
    {"rowNorm", -1, 379, ActionMenuEntry::kItem, nullptr},
    {"rowDim", -1, 380, ActionMenuEntry::kItem, nullptr},
    {"rowAdd", -1, 381, ActionMenuEntry::kItem, nullptr},
    {"mRowAdd", -1, 382, ActionMenuEntry::kItem, nullptr},
    {"mRow", -1, 383, ActionMenuEntry::kItem, nullptr},
    {"swap", -1, 384, ActionMenuEntry::kItem, nullptr},
    {"QR", -1, 385, ActionMenuEntry::kItem, nullptr},
    {"LU", -1, 386, ActionMenuEntry::kItem, nullptr},
    {"eigVc", -1, 387, ActionMenuEntry::kItem, nullptr},
    {"eigVl", -1, 388, ActionMenuEntry::kItem, nullptr},
    {"rref", -1, 389, ActionMenuEntry::kItem, nullptr},
    {"ref", -1, 390, ActionMenuEntry::kItem, nullptr},
    {"rank", -1, 391, ActionMenuEntry::kItem, nullptr},
    {"norm", -1, 371, ActionMenuEntry::kItem, nullptr},
    {"det", -1, 392, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 393 to 398 are joined by fill (375) and augment (376) from the vector submenu.
// matToList and listToMat return once more in the list submenu with their numbers unchanged.
const ActionMenuEntry kFullkMatrixCreate[] = {
    {"matToList", -1, 393, ActionMenuEntry::kItem, nullptr},
    {"listToMat", -1, 394, ActionMenuEntry::kItem, nullptr},
    {"diag", -1, 395, ActionMenuEntry::kItem, nullptr},
    {"subMat", -1, 396, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"ident", -1, 397, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {"trn", -1, 398, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Own numbers run from 402 to 420 without 413, which is Clear_a_z; dim reuses 374. In the names
// with hex escapes, an escape takes in every hex digit that follows it. The one before "list" ends
// properly because l is not a hex digit, which matters when such a text is edited.
const ActionMenuEntry kFullkListCalculation[] = {
    {"sumSeq", -1, 402, ActionMenuEntry::kItem, nullptr},
    {"sequence", -1, 403, ActionMenuEntry::kItem, nullptr},
    {"polyEval", -1, 404, ActionMenuEntry::kItem, nullptr},
    {"percent", -1, 405, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x78list", -1, 406, ActionMenuEntry::kItem, nullptr},
    {"cuml", -1, 407, ActionMenuEntry::kItem, nullptr},
    {"prod", -1, 408, ActionMenuEntry::kItem, nullptr},
    {"sum", -1, 409, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {"variance", -1, 410, ActionMenuEntry::kItem, nullptr},
    {"stdDev", -1, 411, ActionMenuEntry::kItem, nullptr},
    {"percentile", -1, 412, ActionMenuEntry::kItem, nullptr},
    {"Q\xEC\xF3", -1, 414, ActionMenuEntry::kItem, nullptr},
    {"Q\xEC\xF1", -1, 415, ActionMenuEntry::kItem, nullptr},
    {"mode", -1, 416, ActionMenuEntry::kItem, nullptr},
    {"median", -1, 417, ActionMenuEntry::kItem, nullptr},
    {"mean", -1, 418, ActionMenuEntry::kItem, nullptr},
    {"max", -1, 419, ActionMenuEntry::kItem, nullptr},
    {"min", -1, 420, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The numbers skip from 423 to 427 because 424 to 426 are Define, DispStat and DelVar, commands
// with their own endings in InsertFrom. matToList, listToMat, fill and augment are repeats from
// earlier submenus.
const ActionMenuEntry kFullkListCreate[] = {
    {"matToList", -1, 393, ActionMenuEntry::kItem, nullptr},
    {"listToMat", -1, 394, ActionMenuEntry::kItem, nullptr},
    {"sortD", -1, 421, ActionMenuEntry::kItem, nullptr},
    {"sortA", -1, 422, ActionMenuEntry::kItem, nullptr},
    {"rotate", -1, 423, ActionMenuEntry::kItem, nullptr},
    {"shift", -1, 427, ActionMenuEntry::kItem, nullptr},
    {"subList", -1, 428, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {"seq", -1, 429, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 430 to 436 answer to messages 7016 to 7112 and appear in no other submenu of the full
// table.
const ActionMenuEntry kFullkComplex[] = {
    {"compToTrig", -1, 430, ActionMenuEntry::kItem, nullptr},
    {"compToPol", -1, 431, ActionMenuEntry::kItem, nullptr},
    {"cExpand", -1, 432, ActionMenuEntry::kItem, nullptr},
    {"im", -1, 433, ActionMenuEntry::kItem, nullptr},
    {"re", -1, 434, ActionMenuEntry::kItem, nullptr},
    {"conjg", -1, 435, ActionMenuEntry::kItem, nullptr},
    {"arg", -1, 436, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 437 to 452 run in sequence, and diff stands apart with 334, message 5480. The signs of
// 448 and 449 are inserted like names: message 7304 gives the summation sign and an opening
// parenthesis.
const ActionMenuEntry kFullkCalculation[] = {
    {"numerator", -1, 437, ActionMenuEntry::kItem, nullptr},
    {"denominator", -1, 438, ActionMenuEntry::kItem, nullptr},
    {"lcm", -1, 439, ActionMenuEntry::kItem, nullptr},
    {"gcd", -1, 440, ActionMenuEntry::kItem, nullptr},
    {"fMax", -1, 441, ActionMenuEntry::kItem, nullptr},
    {"fMin", -1, 442, ActionMenuEntry::kItem, nullptr},
    {"arcLen", -1, 443, ActionMenuEntry::kItem, nullptr},
    {"normal", -1, 444, ActionMenuEntry::kItem, nullptr},
    {"tanLine", -1, 445, ActionMenuEntry::kItem, nullptr},
    {"mod", -1, 446, ActionMenuEntry::kItem, nullptr},
    {"rangeAppoint", -1, 447, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x51", -1, 448, ActionMenuEntry::kItem, nullptr},  // summation
    {"\xEE\x52", -1, 449, ActionMenuEntry::kItem, nullptr},  // product
    {"lim", -1, 450, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x53", -1, 451, ActionMenuEntry::kItem, nullptr},
    {"impDiff", -1, 452, ActionMenuEntry::kItem, nullptr},
    {"diff", -1, 334, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// dSolve and solve repeat 363 and 364 from the equation submenu, which is searched earlier. The
// other commands, 453 to 459, are found only here.
const ActionMenuEntry kFullkAdvanced[] = {
    {"IFFT", -1, 453, ActionMenuEntry::kItem, nullptr},
    {"FFT", -1, 454, ActionMenuEntry::kItem, nullptr},
    {"invFourier", -1, 455, ActionMenuEntry::kItem, nullptr},
    {"fourier", -1, 456, ActionMenuEntry::kItem, nullptr},
    {"invLaplace", -1, 457, ActionMenuEntry::kItem, nullptr},
    {"laplace", -1, 458, ActionMenuEntry::kItem, nullptr},
    {"taylor", -1, 459, ActionMenuEntry::kItem, nullptr},
    {"dSolve", -1, 363, ActionMenuEntry::kItem, nullptr},
    {"solve", -1, 364, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Commands 460 to 475 close the numbering. 475 has message 7736, the highest that finds a row,
// while the accepted range goes on to 7784.
const ActionMenuEntry kFullkTransformation[] = {
    {"toDMS", -1, 460, ActionMenuEntry::kItem, nullptr},
    {"dms", -1, 461, ActionMenuEntry::kItem, nullptr},
    {"propFrac", -1, 462, ActionMenuEntry::kItem, nullptr},
    {"toFrac", -1, 463, ActionMenuEntry::kItem, nullptr},
    {"trigToExp", -1, 464, ActionMenuEntry::kItem, nullptr},
    {"expToTrig", -1, 465, ActionMenuEntry::kItem, nullptr},
    {"tCollect", -1, 466, ActionMenuEntry::kItem, nullptr},
    {"tExpand", -1, 467, ActionMenuEntry::kItem, nullptr},
    {"collect", -1, 468, ActionMenuEntry::kItem, nullptr},
    {"combine", -1, 469, ActionMenuEntry::kItem, nullptr},
    {"factorOut", -1, 470, ActionMenuEntry::kItem, nullptr},
    {"rFactor", -1, 471, ActionMenuEntry::kItem, nullptr},
    {"factor", -1, 472, ActionMenuEntry::kItem, nullptr},
    {"expand", -1, 473, ActionMenuEntry::kItem, nullptr},
    {"simplify", -1, 474, ActionMenuEntry::kItem, nullptr},
    {"approx", -1, 475, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Separators have command 0, no text and no submenu, so the search steps over them; like the
// submenu rows, they depend on nonzero flags to keep the scan going. Submenus are searched from
// top to bottom, and this order decides which of several rows with one number answers.
const ActionMenuEntry kFullTable[] = {
    {nullptr, 1574, 0, ActionMenuEntry::kItem, kFullkCommand},
    {nullptr, 1567, 0, ActionMenuEntry::kItem, kFullkFinancial},
    {nullptr, -1, 0, ActionMenuEntry::kSeparator, nullptr},
    {nullptr, 2239, 0, ActionMenuEntry::kItem, kFullkInvDistribution},
    {nullptr, 1994, 0, ActionMenuEntry::kItem, kFullkDistribution},
    {nullptr, -1, 0, ActionMenuEntry::kSeparator, nullptr},
    {nullptr, 1253, 0, ActionMenuEntry::kItem, kFullkAssistant},
    {nullptr, 1252, 0, ActionMenuEntry::kItem, kFullkEquationInequality},
    {nullptr, -1, 0, ActionMenuEntry::kSeparator, nullptr},
    {nullptr, 1203, 0, ActionMenuEntry::kItem, kFullkVector},
    {nullptr, 1251, 0, ActionMenuEntry::kItem, kFullkMatrixCalculation},
    {nullptr, 1250, 0, ActionMenuEntry::kItem, kFullkMatrixCreate},
    {nullptr, 1249, 0, ActionMenuEntry::kItem, kFullkListCalculation},
    {nullptr, 1248, 0, ActionMenuEntry::kItem, kFullkListCreate},
    {nullptr, 1247, 0, ActionMenuEntry::kItem, kFullkComplex},
    {nullptr, -1, 0, ActionMenuEntry::kSeparator, nullptr},
    {nullptr, 1246, 0, ActionMenuEntry::kItem, kFullkCalculation},
    {nullptr, 1570, 0, ActionMenuEntry::kItem, kFullkAdvanced},
    {nullptr, -1, 0, ActionMenuEntry::kSeparator, nullptr},
    {nullptr, 1245, 0, ActionMenuEntry::kItem, kFullkTransformation},
    {nullptr, -1, 0, 0, nullptr},
};

// These rows equal those of the full table's command submenu. The first has no text, so it never
// inserts anything, and its command 2401 gives message 38552, which lies beyond the range that
// CasActionMenuCommand accepts.
const ActionMenuEntry kBlockkCommand[] = {
    {nullptr, 1572, 2401, ActionMenuEntry::kItem, nullptr},
    {"DelVar", -1, 426, ActionMenuEntry::kItem, nullptr},
    {"Clear_a_z", -1, 413, ActionMenuEntry::kItem, nullptr},
    {"DispStat", -1, 425, ActionMenuEntry::kItem, nullptr},
    {"Define", -1, 424, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Of the full submenu only the four logical operators and solve remain. The message of a row left
// out, such as 5944 for dSolve, finds nothing in this menu and inserts nothing.
const ActionMenuEntry kBlockkEquationInequality[] = {
    {"not", -1, 355, ActionMenuEntry::kItem, nullptr},
    {"xor", -1, 399, ActionMenuEntry::kItem, nullptr},
    {"or", -1, 400, ActionMenuEntry::kItem, nullptr},
    {"and", -1, 401, ActionMenuEntry::kItem, nullptr},
    {"solve", -1, 364, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The rows repeat kFullkVector one for one. The arrays are separate, so a changed name or number
// has to be entered in both to keep the menus alike.
const ActionMenuEntry kBlockkVector[] = {
    {"toCyl", -1, 365, ActionMenuEntry::kItem, nullptr},
    {"toSph", -1, 366, ActionMenuEntry::kItem, nullptr},
    {"toPol", -1, 367, ActionMenuEntry::kItem, nullptr},
    {"toRect", -1, 368, ActionMenuEntry::kItem, nullptr},
    {"dotP", -1, 369, ActionMenuEntry::kItem, nullptr},
    {"crossP", -1, 370, ActionMenuEntry::kItem, nullptr},
    {"norm", -1, 371, ActionMenuEntry::kItem, nullptr},
    {"angle", -1, 372, ActionMenuEntry::kItem, nullptr},
    {"unitV", -1, 373, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// This is a row for row copy of kFullkMatrixCalculation, again including norm and dim with their
// shared numbers.
const ActionMenuEntry kBlockkMatrixCalculation[] = {
    {"colNorm", -1, 377, ActionMenuEntry::kItem, nullptr},
    {"colDim", -1, 378, ActionMenuEntry::kItem, nullptr},
    {"rowNorm", -1, 379, ActionMenuEntry::kItem, nullptr},
    {"rowDim", -1, 380, ActionMenuEntry::kItem, nullptr},
    {"rowAdd", -1, 381, ActionMenuEntry::kItem, nullptr},
    {"mRowAdd", -1, 382, ActionMenuEntry::kItem, nullptr},
    {"mRow", -1, 383, ActionMenuEntry::kItem, nullptr},
    {"swap", -1, 384, ActionMenuEntry::kItem, nullptr},
    {"QR", -1, 385, ActionMenuEntry::kItem, nullptr},
    {"LU", -1, 386, ActionMenuEntry::kItem, nullptr},
    {"eigVc", -1, 387, ActionMenuEntry::kItem, nullptr},
    {"eigVl", -1, 388, ActionMenuEntry::kItem, nullptr},
    {"rref", -1, 389, ActionMenuEntry::kItem, nullptr},
    {"ref", -1, 390, ActionMenuEntry::kItem, nullptr},
    {"rank", -1, 391, ActionMenuEntry::kItem, nullptr},
    {"norm", -1, 371, ActionMenuEntry::kItem, nullptr},
    {"det", -1, 392, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Nothing is left out compared with kFullkMatrixCreate, so a message for these commands inserts
// the same text in both menus.
const ActionMenuEntry kBlockkMatrixCreate[] = {
    {"matToList", -1, 393, ActionMenuEntry::kItem, nullptr},
    {"listToMat", -1, 394, ActionMenuEntry::kItem, nullptr},
    {"diag", -1, 395, ActionMenuEntry::kItem, nullptr},
    {"subMat", -1, 396, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"ident", -1, 397, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {"trn", -1, 398, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Only sumSeq (402) and sequence (403) are missing compared with the full list; the remaining rows
// keep their order and numbers.
const ActionMenuEntry kBlockkListCalculation[] = {
    {"polyEval", -1, 404, ActionMenuEntry::kItem, nullptr},
    {"percent", -1, 405, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x78list", -1, 406, ActionMenuEntry::kItem, nullptr},
    {"cuml", -1, 407, ActionMenuEntry::kItem, nullptr},
    {"prod", -1, 408, ActionMenuEntry::kItem, nullptr},
    {"sum", -1, 409, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {"variance", -1, 410, ActionMenuEntry::kItem, nullptr},
    {"stdDev", -1, 411, ActionMenuEntry::kItem, nullptr},
    {"percentile", -1, 412, ActionMenuEntry::kItem, nullptr},
    {"Q\xEC\xF3", -1, 414, ActionMenuEntry::kItem, nullptr},
    {"Q\xEC\xF1", -1, 415, ActionMenuEntry::kItem, nullptr},
    {"mode", -1, 416, ActionMenuEntry::kItem, nullptr},
    {"median", -1, 417, ActionMenuEntry::kItem, nullptr},
    {"mean", -1, 418, ActionMenuEntry::kItem, nullptr},
    {"max", -1, 419, ActionMenuEntry::kItem, nullptr},
    {"min", -1, 420, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// The rows match kFullkListCreate in full, including the four that also stand in the matrix and
// vector submenus.
const ActionMenuEntry kBlockkListCreate[] = {
    {"matToList", -1, 393, ActionMenuEntry::kItem, nullptr},
    {"listToMat", -1, 394, ActionMenuEntry::kItem, nullptr},
    {"sortD", -1, 421, ActionMenuEntry::kItem, nullptr},
    {"sortA", -1, 422, ActionMenuEntry::kItem, nullptr},
    {"rotate", -1, 423, ActionMenuEntry::kItem, nullptr},
    {"shift", -1, 427, ActionMenuEntry::kItem, nullptr},
    {"subList", -1, 428, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {"seq", -1, 429, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// All seven rows of kFullkComplex are kept, with the same numbers 430 to 436.
const ActionMenuEntry kBlockkComplex[] = {
    {"compToTrig", -1, 430, ActionMenuEntry::kItem, nullptr},
    {"compToPol", -1, 431, ActionMenuEntry::kItem, nullptr},
    {"cExpand", -1, 432, ActionMenuEntry::kItem, nullptr},
    {"im", -1, 433, ActionMenuEntry::kItem, nullptr},
    {"re", -1, 434, ActionMenuEntry::kItem, nullptr},
    {"conjg", -1, 435, ActionMenuEntry::kItem, nullptr},
    {"arg", -1, 436, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// normal (444), tanLine (445) and impDiff (452) are left out, so those numbers are gaps here. diff
// keeps 334.
const ActionMenuEntry kBlockkCalculation[] = {
    {"numerator", -1, 437, ActionMenuEntry::kItem, nullptr},
    {"denominator", -1, 438, ActionMenuEntry::kItem, nullptr},
    {"lcm", -1, 439, ActionMenuEntry::kItem, nullptr},
    {"gcd", -1, 440, ActionMenuEntry::kItem, nullptr},
    {"fMax", -1, 441, ActionMenuEntry::kItem, nullptr},
    {"fMin", -1, 442, ActionMenuEntry::kItem, nullptr},
    {"arcLen", -1, 443, ActionMenuEntry::kItem, nullptr},
    {"mod", -1, 446, ActionMenuEntry::kItem, nullptr},
    {"rangeAppoint", -1, 447, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x51", -1, 448, ActionMenuEntry::kItem, nullptr},  // summation
    {"\xEE\x52", -1, 449, ActionMenuEntry::kItem, nullptr},  // product
    {"lim", -1, 450, ActionMenuEntry::kItem, nullptr},
    {"\xEE\x53", -1, 451, ActionMenuEntry::kItem, nullptr},
    {"diff", -1, 334, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Both Fourier and Laplace pairs, taylor and dSolve are absent. solve repeats the row of the
// equation submenu, which is searched first.
const ActionMenuEntry kBlockkAdvanced[] = {
    {"IFFT", -1, 453, ActionMenuEntry::kItem, nullptr},
    {"FFT", -1, 454, ActionMenuEntry::kItem, nullptr},
    {"solve", -1, 364, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Nine of the sixteen rows remain. Among those left out are expand (473) and simplify (474), whose
// messages insert nothing while this menu is in use.
const ActionMenuEntry kBlockkTransformation[] = {
    {"toDMS", -1, 460, ActionMenuEntry::kItem, nullptr},
    {"dms", -1, 461, ActionMenuEntry::kItem, nullptr},
    {"propFrac", -1, 462, ActionMenuEntry::kItem, nullptr},
    {"toFrac", -1, 463, ActionMenuEntry::kItem, nullptr},
    {"trigToExp", -1, 464, ActionMenuEntry::kItem, nullptr},
    {"expToTrig", -1, 465, ActionMenuEntry::kItem, nullptr},
    {"combine", -1, 469, ActionMenuEntry::kItem, nullptr},
    {"factor", -1, 472, ActionMenuEntry::kItem, nullptr},
    {"approx", -1, 475, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Chosen when the symbolic block value is 2. It has no financial, distribution or assistant
// submenu and no separators, so message 5736 for normCDf finds no row here although the same
// message works with the full table.
const ActionMenuEntry kBlockTable[] = {
    {nullptr, 1574, 0, ActionMenuEntry::kItem, kBlockkCommand},
    {nullptr, 1252, 0, ActionMenuEntry::kItem, kBlockkEquationInequality},
    {nullptr, 1203, 0, ActionMenuEntry::kItem, kBlockkVector},
    {nullptr, 1251, 0, ActionMenuEntry::kItem, kBlockkMatrixCalculation},
    {nullptr, 1250, 0, ActionMenuEntry::kItem, kBlockkMatrixCreate},
    {nullptr, 1249, 0, ActionMenuEntry::kItem, kBlockkListCalculation},
    {nullptr, 1248, 0, ActionMenuEntry::kItem, kBlockkListCreate},
    {nullptr, 1247, 0, ActionMenuEntry::kItem, kBlockkComplex},
    {nullptr, 1246, 0, ActionMenuEntry::kItem, kBlockkCalculation},
    {nullptr, 1570, 0, ActionMenuEntry::kItem, kBlockkAdvanced},
    {nullptr, 1245, 0, ActionMenuEntry::kItem, kBlockkTransformation},
    {nullptr, -1, 0, 0, nullptr},
};

// The command submenu has the same five rows in all three menus; a change to one of them belongs
// in each copy.
const ActionMenuEntry kReducedkCommand[] = {
    {nullptr, 1572, 2401, ActionMenuEntry::kItem, nullptr},
    {"DelVar", -1, 426, ActionMenuEntry::kItem, nullptr},
    {"Clear_a_z", -1, 413, ActionMenuEntry::kItem, nullptr},
    {"DispStat", -1, 425, ActionMenuEntry::kItem, nullptr},
    {"Define", -1, 424, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Only 408, 409 and 416 to 420 remain besides dim, which stands last here. The different order has
// no effect on what a message inserts, since no number occurs twice in this menu.
const ActionMenuEntry kReducedkListCalculation[] = {
    {"prod", -1, 408, ActionMenuEntry::kItem, nullptr},
    {"sum", -1, 409, ActionMenuEntry::kItem, nullptr},
    {"mode", -1, 416, ActionMenuEntry::kItem, nullptr},
    {"median", -1, 417, ActionMenuEntry::kItem, nullptr},
    {"mean", -1, 418, ActionMenuEntry::kItem, nullptr},
    {"max", -1, 419, ActionMenuEntry::kItem, nullptr},
    {"min", -1, 420, ActionMenuEntry::kItem, nullptr},
    {"dim", -1, 374, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// matToList, listToMat, rotate and shift are left out. The rest keep their numbers, though subList
// now stands before the two sorting commands.
const ActionMenuEntry kReducedkListCreate[] = {
    {"subList", -1, 428, ActionMenuEntry::kItem, nullptr},
    {"sortD", -1, 421, ActionMenuEntry::kItem, nullptr},
    {"sortA", -1, 422, ActionMenuEntry::kItem, nullptr},
    {"fill", -1, 375, ActionMenuEntry::kItem, nullptr},
    {"augment", -1, 376, ActionMenuEntry::kItem, nullptr},
    {"seq", -1, 429, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// solve is placed here because this menu has no equation submenu. Its number is still 364, so
// message 5960 inserts "solve(" in all three menus.
const ActionMenuEntry kReducedkCalculation[] = {
    {"solve", -1, 364, ActionMenuEntry::kItem, nullptr},
    {"lcm", -1, 439, ActionMenuEntry::kItem, nullptr},
    {"gcd", -1, 440, ActionMenuEntry::kItem, nullptr},
    {"fMax", -1, 441, ActionMenuEntry::kItem, nullptr},
    {"fMin", -1, 442, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Three conversions are kept: 462, 463 and 475.
const ActionMenuEntry kReducedkTransformation[] = {
    {"propFrac", -1, 462, ActionMenuEntry::kItem, nullptr},
    {"toFrac", -1, 463, ActionMenuEntry::kItem, nullptr},
    {"approx", -1, 475, ActionMenuEntry::kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};

// Chosen when the symbolic block value is 1. It contains none of the commands 399 to 401, so
// messages for xor, or and and insert nothing in this menu.
const ActionMenuEntry kReducedTable[] = {
    {nullptr, 1574, 0, ActionMenuEntry::kItem, kReducedkCommand},
    {nullptr, 1249, 0, ActionMenuEntry::kItem, kReducedkListCalculation},
    {nullptr, 1248, 0, ActionMenuEntry::kItem, kReducedkListCreate},
    {nullptr, 1246, 0, ActionMenuEntry::kItem, kReducedkCalculation},
    {nullptr, 1245, 0, ActionMenuEntry::kItem, kReducedkTransformation},
    {nullptr, -1, 0, 0, nullptr},
};

// Searches depth first and returns 1 as soon as a row has matched, which also ends the search in
// every outer call. A 0 lets the outer loop go on with its next row.
int InsertFrom(UiObject* control, const ActionMenuEntry* table, uint16_t message, int depth) {
  // The depth limit ends the recursion even if a table were to lead back to itself through its
  // submenus.
  if (!table || depth > kMaxMenuDepth) return 0;
  // Both fields have to be 0 to end the table, since submenu rows and separators have command 0 as
  // well.
  for (const ActionMenuEntry* e = table; e->command != 0 || e->flags != 0; ++e) {
    if (e->submenu && InsertFrom(control, e->submenu, message, depth + 1)) return 1;
    // The row's number is turned into its message and compared: 364 · 16 + 136 = 5960. Rows
    // without text are passed over even when the number fits, so nothing below meets a null text.
    if (static_cast<uint16_t>(e->command * 16 + 136) != message || !e->text) continue;
    MbString text;
    switch (e->command) {
      // These operators stand between two operands, so they are set off on both sides, as in " and
      // ".
      case 399:
      case 400:
      case 401:
        text = " ";
        text.AppendCStr(e->text);
        text.AppendCStr(" ");
        break;
      // Clear_a_z, Define and DelVar are followed by a space instead of an opening parenthesis.
      case 413:
      case 424:
      case 426:
        text = e->text;
        text.AppendCStr(" ");
        break;
      // DispStat is inserted bare, with neither a space nor a parenthesis after it.
      case 425: text = e->text; break;
      // Everything else is written as a call and left open for its arguments.
      default:
        text = e->text;
        text.AppendCStr("(");
        break;
    }
    // The cast is valid only for the two edit control types, so the type is tested first, and null
    // before that. With another control the text is dropped, yet the row still counts as found.
    if (control && (control->type == kEditControlType || control->type == kResultControlType))
      static_cast<MathEditControl*>(control)->InsertText(text);
    return 1;
  }
  return 0;
}

}  // namespace

// The three getters hand out static arrays without a length. The caller reads up to the closing
// row and has nothing to free.
const ActionMenuEntry* ActionMenuFullTable() { return kFullTable; }
const ActionMenuEntry* ActionMenuBlockTable() { return kBlockTable; }
const ActionMenuEntry* ActionMenuReducedTable() { return kReducedTable; }

// Starts the search at depth 0 in a table of the caller's choice, without testing the message
// range. The result tells whether a row was found, not whether text reached a control.
int CasActionMenuInsert(UiObject* control, const ActionMenuEntry* table, uint16_t message) {
  return InsertFrom(control, table, message, 0);
}

int CasActionMenuCommand(UiObject* control, uint16_t message) {
  // Returning 0 says that the message is not one of this menu's. From here on the answer is 1,
  // even when nothing gets inserted.
  if (message < kFirstMessage || message > kLastMessage) return 0;
  // A menu message with no suitable control is still claimed, and the tables are not searched.
  if (!control || (control->type != kEditControlType && control->type != kResultControlType)) return 1;
  // The returned value is only compared as a number here and never followed as an address.
  const auto block = reinterpret_cast<uintptr_t>(CasGetSymbolicBlock());
  // 2 selects the block table and 1 the reduced one; any other value, 0 included, gives the full
  // table.
  const ActionMenuEntry* table = block == 2 ? kBlockTable : block == 1 ? kReducedTable : kFullTable;
  // The result is ignored on purpose of the return rule above: a command missing from the chosen
  // table, or a message between two steps such as 4937, also counts as handled.
  CasActionMenuInsert(control, table, message);
  return 1;
}
