// The evaluator's dispatch table: one handler per op, beside the op table
// whose rows name them. An empty row returns the node with its arguments
// evaluated; each issue that builds a handler fills its row here.
#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/equation_commands.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/rfactor.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/derivatives/diff_commands.h"
#include "cas/calculus/derivatives/taylor.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/dsolve/dsolve.h"
#include "cas/calculus/functions/abs_arg.h"
#include "cas/calculus/functions/hyperbolic.h"
#include "cas/calculus/functions/inverse_trig.h"
#include "cas/calculus/functions/logarithms.h"
#include "cas/calculus/functions/percent_sign.h"
#include "cas/calculus/functions/selection.h"
#include "cas/calculus/functions/signum.h"
#include "cas/calculus/functions/trig.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/functions/trig_forms.h"
#include "cas/calculus/functions/with_condition.h"
#include "cas/calculus/integration/integral_command.h"
#include "cas/calculus/limits/limits.h"
#include "cas/calculus/transforms/fourier.h"
#include "cas/calculus/transforms/inv_laplace.h"
#include "cas/calculus/transforms/laplace.h"
#include "cas/commands/conics/conics_form.h"
#include "cas/commands/convert/angle_notation.h"
#include "cas/commands/convert/coord_convert.h"
#include "cas/commands/finance/fin_commands.h"
#include "cas/commands/list/list_commands.h"
#include "cas/commands/list/vector_commands.h"
#include "cas/commands/matrix/eigen.h"
#include "cas/commands/matrix/lu_qr.h"
#include "cas/commands/matrix/matrix_det.h"
#include "cas/commands/matrix/matrix_norms.h"
#include "cas/commands/matrix/matrix_rows.h"
#include "cas/commands/matrix/matrix_shape.h"
#include "cas/commands/number/factorial.h"
#include "cas/commands/number/number_parts.h"
#include "cas/commands/numeric/fft.h"
#include "cas/commands/numeric/fmin.h"
#include "cas/commands/numeric/random_commands.h"
#include "cas/commands/numeric/range_appoint.h"
#include "cas/commands/sequence/rsolve.h"
#include "cas/commands/sequence/sequence.h"
#include "cas/commands/sum/sum.h"
#include "cas/core/approximation.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/ifunc.h"
#include "cas/core/number_arith.h"
#include "cas/core/variables.h"

namespace {

// Adapts a function that takes just the node to the two-argument CasHandler form. The number
// dropped here is the handlerArg of the op's row in kCasOpTable, which CasEvalDispatch passes to
// each handler. A handler that wants it is entered in the table without this wrapper.
template <ExprNode* (*Fn)(ExprNode*)>
ExprNode* Plain(ExprNode* node, int) {
  return Fn(node);
}

// The op number is the index, so the grouping and order of the assignments below carry no meaning.
// If an op were assigned twice, the later line would win without a warning.
struct HandlerTable {
  // Rows start out null, and a null row makes CasEvalDispatch return the node as it is.
  CasHandler rows[256] = {};
  constexpr HandlerTable() {
    rows[3] = Plain<CasEvalVariable>;
    rows[5] = Plain<CasEvalFraction>;
    rows[6] = Plain<CasNormalizeComplex>;
    rows[12] = Plain<CasSimplifyProduct>;
    rows[13] = Plain<CasSimplifySum>;
    rows[14] = Plain<CasSimplifyPower>;
    rows[15] = Plain<CasSignum>;
    rows[16] = Plain<CasAbs>;
    rows[17] = Plain<CasArg>;
    rows[18] = Plain<CasExp>;
    // While the arguments of ops 19 and 20 are evaluated, CasEval holds the logarithm context on.
    // It is off again by the time these handlers run.
    rows[19] = Plain<CasLn>;
    rows[20] = Plain<CasLog>;
    rows[21] = Plain<CasSin>;
    rows[22] = Plain<CasCos>;
    rows[23] = Plain<CasTan>;
    rows[24] = Plain<CasArcSin>;
    rows[25] = Plain<CasArcCos>;
    rows[26] = Plain<CasArcTan>;
    rows[27] = Plain<CasSinh>;
    rows[28] = Plain<CasCosh>;
    rows[29] = Plain<CasTanh>;
    rows[30] = Plain<CasArcSinh>;
    rows[31] = Plain<CasArcCosh>;
    rows[32] = Plain<CasArcTanh>;
    rows[43] = Plain<CasEvalAns>;
    rows[56] = Plain<CasApproxCmd>;
    rows[61] = Plain<CasExpand>;
    rows[63] = Plain<CasTCollect>;
    rows[64] = Plain<CasTExpand>;
    // kCasSolveContext stays on while this handler runs and is cleared afterwards by
    // SolveContextEnd in CasEval. The second solve context covers the arguments alone and has
    // ended by then.
    rows[66] = Plain<CasSolve>;
    rows[68] = Plain<CasExpToTrig>;
    rows[69] = Plain<CasTrigToExp>;
    rows[70] = Plain<CasEqual>;
    // One handler serves four ops. Plain drops the number argument, so CasInequality can tell them
    // apart just by the op in the node.
    for (int op = 71; op <= 74; ++op) rows[op] = Plain<CasInequality>;
    // As with the inequalities, the node's own op is what separates the four cases for CasLogic.
    for (int op = 75; op <= 78; ++op) rows[op] = Plain<CasLogic>;
    // Before the arguments are evaluated, CasEval passes the node through CasWithPrepare; this
    // handler gets what is left after both steps.
    rows[79] = Plain<CasWith>;
    rows[96] = Plain<CasDSolve>;
    rows[97] = Plain<CasConst>;
    rows[98] = Plain<CasConst>;
    rows[99] = Plain<CasMax>;
    rows[100] = Plain<CasMean>;
    rows[101] = Plain<CasMedian>;
    rows[102] = Plain<CasMin>;
    rows[103] = Plain<CasPercent>;
    rows[107] = Plain<CasCuml>;
    rows[108] = Plain<CasSum>;
    rows[109] = Plain<CasProd>;
    rows[110] = Plain<CasDeltaList>;
    rows[111] = Plain<CasSortA>;
    rows[112] = Plain<CasSortD>;
    // The arguments of op 113 are evaluated under the sum context, which SetContextFor raises.
    rows[113] = Plain<CasSeq>;
    // CasEval calls CasEvalOp116 by name for a scope-enter node, ahead of its arguments, and
    // EvaluateScopesAndApply calls both this handler and the next one directly. A change to either
    // must suit those callers as well as the table.
    rows[116] = Plain<CasEvalOp116>;
    rows[117] = Plain<CasEvalOp117>;
    // CasEvalDispatch answers op 119 itself, after refusing a node without its argument, and does
    // not get as far as this row.
    rows[119] = Plain<CasTakeFirstArg>;
    rows[120] = Plain<CasNegateOp>;
    rows[121] = Plain<CasSubtractOp>;
    rows[122] = Plain<CasDivide>;
    rows[138] = Plain<CasOp138EmptyList>;
    rows[144] = Plain<CasRotate>;
    rows[145] = Plain<CasShift>;
    rows[146] = Plain<CasPolyEval>;
    rows[164] = Plain<CasSubList>;
    rows[166] = Plain<CasEvalElement>;
    rows[173] = Plain<CasSqrt>;
    rows[174] = Plain<CasNotEqual>;
    // Complex forms and complex parts.
    rows[81] = Plain<CasCExpand>;
    rows[169] = Plain<CasCompToPol>;
    rows[170] = Plain<CasCompToTrig>;
    rows[171] = Plain<CasRe>;
    rows[172] = Plain<CasIm>;
    rows[175] = Plain<CasQ1>;
    rows[176] = Plain<CasQ3>;
    rows[178] = Plain<CasMode>;
    rows[198] = Plain<CasPercentSign>;
    rows[202] = Plain<CasJudge>;
    rows[203] = Plain<CasToFrac>;
    // CasEval calls CasPiecewise once with unevaluated arguments. If the node comes back without
    // the evaluated flag and still has this op, it arrives here a second time with its arguments
    // evaluated, so the handler has to cope with both states.
    rows[206] = Plain<CasPiecewise>;
    // Equation-manipulation commands.
    rows[46] = Plain<CasExchange>;
    rows[47] = Plain<CasGetLeft>;
    rows[48] = Plain<CasGetRight>;
    rows[49] = Plain<CasAbsExpand>;
    rows[50] = Plain<CasAndConnect>;
    rows[51] = Plain<CasArrange>;
    // The result of op 52 is not final: CasEvalDispatch sends it through CasEval once more.
    rows[52] = Plain<CasReplace>;
    rows[53] = Plain<CasRewrite>;
    rows[54] = Plain<CasEliminate>;
    rows[114] = Plain<CasInvert>;
    rows[207] = Plain<CasPlotTest>;
    rows[208] = Plain<CasPxlTest>;
    rows[210] = Plain<CasStrToExp>;
    rows[223] = Plain<CasPercentile>;
    rows[235] = Plain<CasIFunc>;
    rows[239] = Plain<CasFinCalc>;
    rows[240] = Plain<CasGetFinVal>;
    // 255 is the last index the table has. CasEval also calls CasEvalUserCall by name for a call
    // node before the arguments are evaluated.
    rows[255] = Plain<CasEvalUserCall>;
    // Polynomials, gcd and rational expressions.
    rows[44] = Plain<CasNumerator>;
    rows[45] = Plain<CasDenominator>;
    // Ops 57 and 58 share a handler and differ for it just by the op in the node. CasEvalApplyArg
    // relies on this when it turns an outermost collect into op 58.
    rows[57] = Plain<CasCollect>;
    rows[58] = Plain<CasCollect>;
    rows[59] = Plain<CasGcd>;
    rows[60] = Plain<CasCombine>;
    rows[167] = Plain<CasLcm>;
    // Factoring.
    rows[62] = CasFactor;
    rows[80] = Plain<CasRFactor>;
    rows[201] = Plain<CasFactorOut>;
    // Simplify.
    rows[65] = Plain<CasSimplify>;
    // Step-by-step commands.
    rows[180] = Plain<CasSelect>;
    rows[215] = Plain<CasMove>;
    rows[216] = Plain<CasCursor>;
    rows[217] = Plain<CasInsert>;
    // Another handler that receives the handlerArg directly.
    rows[218] = CasCompleteSqr;
    // Number parts, factorials, gamma and random numbers.
    rows[33] = Plain<CasFactorial>;
    rows[104] = Plain<CasNCr>;
    rows[105] = Plain<CasNPr>;
    rows[115] = Plain<CasMod>;
    rows[181] = Plain<CasInt>;
    rows[182] = Plain<CasIntg>;
    rows[183] = Plain<CasFrac>;
    rows[191] = Plain<CasPropFrac>;
    rows[204] = Plain<CasFRound>;
    rows[205] = Plain<CasSRound>;
    rows[209] = Plain<CasRand>;
    rows[221] = Plain<CasRandList>;
    rows[243] = Plain<CasGamma>;
    // Matrix shapes, row operations, determinant, norms, vectors and the conjugate.
    rows[106] = Plain<CasConjg>;
    rows[129] = Plain<CasMatrixLiteral>;
    rows[130] = Plain<CasDet>;
    rows[131] = Plain<CasTrn>;
    rows[132] = Plain<CasDim>;
    rows[133] = Plain<CasAugment>;
    rows[134] = Plain<CasIdent>;
    rows[135] = Plain<CasFill>;
    rows[136] = Plain<CasMatToList>;
    rows[137] = Plain<CasListToMat>;
    rows[139] = Plain<CasCrossP>;
    rows[140] = Plain<CasDotP>;
    rows[141] = Plain<CasColDim>;
    rows[142] = Plain<CasRowDim>;
    rows[143] = Plain<CasSwap>;
    rows[147] = Plain<CasDiag>;
    rows[148] = Plain<CasMRow>;
    rows[149] = Plain<CasMRowAdd>;
    rows[150] = Plain<CasRowAdd>;
    rows[151] = Plain<CasRefCommand>;
    rows[152] = Plain<CasRref>;
    rows[153] = Plain<CasStdDev>;
    rows[154] = Plain<CasVariance>;
    rows[155] = Plain<CasSubMat>;
    rows[156] = Plain<CasNorm>;
    rows[157] = Plain<CasColNorm>;
    rows[158] = Plain<CasRowNorm>;
    rows[159] = Plain<CasUnitV>;
    rows[165] = Plain<CasAngle>;
    rows[241] = Plain<CasRank>;
    // LU and QR, eigenvalues and eigenvectors.
    rows[160] = Plain<CasEigVl>;
    rows[161] = Plain<CasEigVc>;
    // CasEvalApplyArg accepts ops 162 and 163 as the outermost command and throws a syntax error
    // when it finds them deeper in the tree.
    rows[162] = Plain<CasLU>;
    rows[163] = Plain<CasQR>;
    // Sums, products and sequence interpolation.
    rows[39] = Plain<CasPiProduct>;
    rows[40] = Plain<CasSigmaSum>;
    rows[41] = Plain<CasSequence>;
    rows[42] = Plain<CasSumSeq>;
    rows[197] = Plain<CasRSolve>;
    // Integration.
    rows[35] = Plain<CasIntegral>;
    // Transforms.
    rows[219] = Plain<CasLaplace>;
    rows[222] = Plain<CasInvLaplace>;
    rows[228] = Plain<CasFourier>;
    rows[229] = Plain<CasInvFourier>;
    // Derivatives, delta and heaviside.
    rows[34] = Plain<CasDiff>;
    rows[38] = Plain<CasArcLen>;
    rows[37] = Plain<CasTaylor>;
    rows[36] = Plain<CasLim>;
    rows[67] = Plain<CasTanLine>;
    rows[196] = Plain<CasNormal>;
    rows[226] = Plain<CasHeaviside>;
    rows[227] = Plain<CasDelta>;
    rows[244] = Plain<CasImpDiff>;
    // Conic forms, angle notation and coordinate conversions.
    rows[168] = Plain<CasConicsForm>;
    rows[184] = Plain<CasDegreeSign>;
    rows[185] = Plain<CasRadianSign>;
    rows[186] = Plain<CasDegreeSignInExponent>;
    rows[187] = Plain<CasRadianSignInExponent>;
    rows[188] = Plain<CasAngleOperator>;
    rows[189] = Plain<CasDms>;
    rows[190] = Plain<CasToDMS>;
    rows[192] = Plain<CasToCyl>;
    rows[193] = Plain<CasToPol>;
    rows[194] = Plain<CasToRect>;
    rows[195] = Plain<CasToSph>;
    // Numeric commands: values between bounds, the Fourier transform, extrema.
    rows[214] = Plain<CasRangeAppoint>;
    // The two ops share CasFFT, which can separate them by the node's op or by the handlerArg it
    // receives.
    rows[224] = CasFFT;
    rows[225] = CasFFT;
    // Ops 199 and 200 also share a handler and get the handlerArg. Their arguments are evaluated
    // under the second solve context.
    rows[199] = CasFMinFMax;
    rows[200] = CasFMinFMax;
  }
};

// Being constexpr, the table is complete before any code runs, so no start-up order has to be
// kept.
constexpr HandlerTable kHandlers;

}  // namespace

// An op outside 0 to 255, such as -1 or 256, gives null just like an empty row, so a caller needs
// one null test for both.
CasHandler CasHandlerOf(int op) { return op >= 0 && op < 256 ? kHandlers.rows[op] : nullptr; }
