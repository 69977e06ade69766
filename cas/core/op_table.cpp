// Op table and command-name rows of the algebra engine, made from the op numbering once;
// the numbering is part of the stored expression format, so rows never move.
#include "cas/core/cas_ops.h"

// clang-format off
const CasOpInfo kCasOpTable[256] = {
    /*   0 */ {nullptr, kEvalUnchanged, 0, -1},
    /*   1 */ {nullptr, kEvalUnchanged, 0, -1},
    /*   2 */ {nullptr, kEvalUnchanged, 0, -1},
    /*   3 */ {nullptr, kEvalHandler, kMarkNotInAssist, -1},  // CasEvalVariable
    /*   4 */ {nullptr, kEvalUnchanged, 0, -1},
    /*   5 */ {nullptr, kEvalHandler, 0, -1},  // CasEvalFraction
    /*   6 */ {nullptr, kEvalHandler, 0, -1},  // CasNormalizeComplex
    /*   7 */ {nullptr, kEvalInline, 0, -1},
    /*   8 */ {"\xEE\x04", kEvalUnchanged, 0, -1},
    /*   9 */ {"\xEE\x02", kEvalUnchanged, 0, -1},
    /*  10 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  11 */ {"\xEE\x05", kEvalUnchanged, 0, -1},
    /*  12 */ {nullptr, kEvalHandler, 0, -1},  // CasSimplifyProduct
    /*  13 */ {nullptr, kEvalHandler, 0, -1},  // CasSimplifySum
    /*  14 */ {nullptr, kEvalHandler, 0, -1},  // CasSimplifyPower
    /*  15 */ {"signum", kEvalHandler, 0, -1},  // CasSignum
    /*  16 */ {"abs", kEvalHandler, 0, -1},  // CasAbs
    /*  17 */ {"arg", kEvalHandler, 0, -1},  // CasArg
    /*  18 */ {"exp", kEvalHandler, 0, -1},  // CasExp
    /*  19 */ {"ln", kEvalHandler, 0, -1},  // CasLn
    /*  20 */ {"log", kEvalHandler, 0, -1},  // CasLog
    /*  21 */ {"sin", kEvalHandler, 0, -1},  // CasSin
    /*  22 */ {"cos", kEvalHandler, 0, -1},  // CasCos
    /*  23 */ {"tan", kEvalHandler, 0, -1},  // CasTan
    /*  24 */ {"sin\xED\xFC", kEvalHandler, 0, -1},  // CasArcSin
    /*  25 */ {"cos\xED\xFC", kEvalHandler, 0, -1},  // CasArcCos
    /*  26 */ {"tan\xED\xFC", kEvalHandler, 0, -1},  // CasArcTan
    /*  27 */ {"sinh", kEvalHandler, 0, -1},  // CasSinh
    /*  28 */ {"cosh", kEvalHandler, 0, -1},  // CasCosh
    /*  29 */ {"tanh", kEvalHandler, 0, -1},  // CasTanh
    /*  30 */ {"sinh\xED\xFC", kEvalHandler, 0, -1},  // CasArcSinh
    /*  31 */ {"cosh\xED\xFC", kEvalHandler, 0, -1},  // CasArcCosh
    /*  32 */ {"tanh\xED\xFC", kEvalHandler, 0, -1},  // CasArcTanh
    /*  33 */ {nullptr, kEvalHandler, 0, -1},  // CasFactorial
    /*  34 */ {"diff", kEvalHandler, 0, -1},  // CasDiff
    /*  35 */ {"\xEE\x53", kEvalHandler, 0, -1},  // CasIntegral
    /*  36 */ {"lim", kEvalHandler, 0, -1},  // CasLim
    /*  37 */ {"taylor", kEvalHandler, kMarkRestricted, -1},  // CasTaylor
    /*  38 */ {"arcLen", kEvalHandler, 0, -1},  // CasArcLen
    /*  39 */ {"\xEE\x52", kEvalHandler, 0, -1},  // CasPiProduct
    /*  40 */ {"\xEE\x51", kEvalHandler, 0, -1},  // CasSigmaSum
    /*  41 */ {"sequence", kEvalHandler, kMarkRestricted, -1},  // CasSequence
    /*  42 */ {"sumSeq", kEvalHandler, kMarkRestricted, -1},  // CasSumSeq
    /*  43 */ {"ans", kEvalHandler, 0, -1},  // CasEvalAns
    /*  44 */ {"numerator", kEvalHandler, 0, -1},  // CasNumerator
    /*  45 */ {"denominator", kEvalHandler, 0, -1},  // CasDenominator
    /*  46 */ {"exchange", kEvalHandler, kMarkRestricted, -1},  // CasExchange
    /*  47 */ {"getLeft", kEvalHandler, kMarkRestricted, -1},  // CasGetLeft
    /*  48 */ {"getRight", kEvalHandler, kMarkRestricted, -1},  // CasGetRight
    /*  49 */ {"absExpand", kEvalHandler, kMarkRestricted, -1},  // CasAbsExpand
    /*  50 */ {"andConnect", kEvalHandler, kMarkRestricted, -1},  // CasAndConnect
    /*  51 */ {"arrange", kEvalHandler, kMarkRestricted, -1},  // CasArrange
    /*  52 */ {"replace", kEvalHandler, kMarkRestricted, -1},  // CasReplace
    /*  53 */ {"rewrite", kEvalHandler, kMarkRestricted, -1},  // CasRewrite
    /*  54 */ {"eliminate", kEvalHandler, kMarkRestricted, -1},  // CasEliminate
    /*  55 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  56 */ {"approx", kEvalHandler, 0, -1},  // CasApproxCmd
    /*  57 */ {"collect", kEvalHandler, kMarkRestricted, -1},  // CasCollect
    /*  58 */ {"collect", kEvalHandler, kMarkRestricted, -1},  // CasCollect
    /*  59 */ {"gcd", kEvalHandler, 0, -1},  // CasGcd
    /*  60 */ {"combine", kEvalHandler, 0, -1},  // CasCombine
    /*  61 */ {"expand", kEvalHandler, kMarkRestrictedUnlessApp, -1},  // CasExpand
    /*  62 */ {"factor", kEvalHandler, 0, 1},  // CasFactor
    /*  63 */ {"tCollect", kEvalHandler, kMarkRestricted, -1},  // CasTCollect
    /*  64 */ {"tExpand", kEvalHandler, kMarkRestricted, -1},  // CasTExpand
    /*  65 */ {"simplify", kEvalHandler, kMarkRestrictedUnlessApp, -1},  // CasSimplify
    /*  66 */ {"solve", kEvalHandler, 0, -1},  // CasSolve
    /*  67 */ {"tanLine", kEvalHandler, kMarkRestricted, -1},  // CasTanLine
    /*  68 */ {"expToTrig", kEvalHandler, 0, -1},  // CasExpToTrig
    /*  69 */ {"trigToExp", kEvalHandler, 0, -1},  // CasTrigToExp
    /*  70 */ {nullptr, kEvalHandler, 0, -1},  // CasEqual
    /*  71 */ {nullptr, kEvalHandler, 0, -1},  // CasInequality
    /*  72 */ {nullptr, kEvalHandler, 0, -1},  // CasInequality
    /*  73 */ {nullptr, kEvalHandler, 0, -1},  // CasInequality
    /*  74 */ {nullptr, kEvalHandler, 0, -1},  // CasInequality
    /*  75 */ {nullptr, kEvalHandler, 0, -1},  // CasLogic
    /*  76 */ {nullptr, kEvalHandler, 0, -1},  // CasLogic
    /*  77 */ {"not", kEvalHandler, 0, -1},  // CasLogic
    /*  78 */ {nullptr, kEvalHandler, 0, -1},  // CasLogic
    /*  79 */ {nullptr, kEvalHandler, 0, -1},  // CasWith
    /*  80 */ {"rFactor", kEvalHandler, kMarkRestricted, -1},  // CasRFactor
    /*  81 */ {"cExpand", kEvalHandler, 0, -1},  // CasCExpand
    /*  82 */ {"Identity", kEvalUnchanged, 0, -1},
    /*  83 */ {"No Solution", kEvalUnchanged, 0, -1},
    /*  84 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  85 */ {"Undefined", kEvalUnchanged, 0, -1},
    /*  86 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /*  87 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  88 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  89 */ {nullptr, kEvalInline, 0, -1},
    /*  90 */ {nullptr, kEvalInline, 0, -1},
    /*  91 */ {nullptr, kEvalInline, 0, -1},
    /*  92 */ {nullptr, kEvalUnchanged, 0, -1},
    /*  93 */ {nullptr, kEvalInline, 0, -1},
    /*  94 */ {nullptr, kEvalInline, 0, -1},
    /*  95 */ {nullptr, kEvalInline, 0, -1},
    /*  96 */ {"dSolve", kEvalHandler, kMarkRestricted, -1},  // CasDSolve
    /*  97 */ {"const", kEvalHandler, 0, -1},  // CasConst
    /*  98 */ {"constn", kEvalHandler, 0, -1},  // CasConst
    /*  99 */ {"max", kEvalHandler, 0, -1},  // CasMax
    /* 100 */ {"mean", kEvalHandler, 0, -1},  // CasMean
    /* 101 */ {"median", kEvalHandler, 0, -1},  // CasMedian
    /* 102 */ {"min", kEvalHandler, 0, -1},  // CasMin
    /* 103 */ {"percent", kEvalHandler, 0, -1},  // CasPercent
    /* 104 */ {"nCr", kEvalHandler, 0, -1},  // CasNCr
    /* 105 */ {"nPr", kEvalHandler, 0, -1},  // CasNPr
    /* 106 */ {"conjg", kEvalHandler, 0, -1},  // CasConjg
    /* 107 */ {"cuml", kEvalHandler, 0, -1},  // CasCuml
    /* 108 */ {"sum", kEvalHandler, 0, -1},  // CasSum
    /* 109 */ {"prod", kEvalHandler, 0, -1},  // CasProd
    /* 110 */ {"\xEE\x78list", kEvalHandler, 0, -1},  // CasDeltaList
    /* 111 */ {"sortA", kEvalHandler, 0, -1},  // CasSortA
    /* 112 */ {"sortD", kEvalHandler, 0, -1},  // CasSortD
    /* 113 */ {"seq", kEvalHandler, 0, -1},  // CasSeq
    /* 114 */ {"invert", kEvalHandler, kMarkRestricted, -1},  // CasInvert
    /* 115 */ {"mod", kEvalHandler, 0, -1},  // CasMod
    /* 116 */ {nullptr, kEvalHandler, 0, -1},  // CasEvalOp116
    /* 117 */ {nullptr, kEvalHandler, 0, -1},  // CasEvalOp117
    /* 118 */ {nullptr, kEvalUnchanged, 0, -1},
    /* 119 */ {nullptr, kEvalHandler, 0, -1},  // CasTakeFirstArg
    /* 120 */ {nullptr, kEvalHandler, 0, -1},  // CasNegateOp
    /* 121 */ {nullptr, kEvalHandler, 0, -1},  // CasSubtractOp
    /* 122 */ {nullptr, kEvalHandler, 0, -1},  // CasDivide
    /* 123 */ {nullptr, kEvalUnchanged, 0, -1},
    /* 124 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 125 */ {nullptr, kEvalUnchanged, 0, -1},
    /* 126 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 127 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 128 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 129 */ {nullptr, kEvalHandler, 0, -1},  // CasMatrixLiteral
    /* 130 */ {"det", kEvalHandler, 0, -1},  // CasDet
    /* 131 */ {"trn", kEvalHandler, 0, -1},  // CasTrn
    /* 132 */ {"dim", kEvalHandler, 0, -1},  // CasDim
    /* 133 */ {"augment", kEvalHandler, 0, -1},  // CasAugment
    /* 134 */ {"ident", kEvalHandler, 0, -1},  // CasIdent
    /* 135 */ {"fill", kEvalHandler, 0, -1},  // CasFill
    /* 136 */ {"matToList", kEvalHandler, 0, -1},  // CasMatToList
    /* 137 */ {"listToMat", kEvalHandler, 0, -1},  // CasListToMat
    /* 138 */ {nullptr, kEvalHandler, 0, -1},  // CasOp138EmptyList
    /* 139 */ {"crossP", kEvalHandler, 0, -1},  // CasCrossP
    /* 140 */ {"dotP", kEvalHandler, 0, -1},  // CasDotP
    /* 141 */ {"colDim", kEvalHandler, 0, -1},  // CasColDim
    /* 142 */ {"rowDim", kEvalHandler, 0, -1},  // CasRowDim
    /* 143 */ {"swap", kEvalHandler, 0, -1},  // CasSwap
    /* 144 */ {"rotate", kEvalHandler, 0, -1},  // CasRotate
    /* 145 */ {"shift", kEvalHandler, 0, -1},  // CasShift
    /* 146 */ {"polyEval", kEvalHandler, 0, -1},  // CasPolyEval
    /* 147 */ {"diag", kEvalHandler, 0, -1},  // CasDiag
    /* 148 */ {"mRow", kEvalHandler, 0, -1},  // CasMRow
    /* 149 */ {"mRowAdd", kEvalHandler, 0, -1},  // CasMRowAdd
    /* 150 */ {"rowAdd", kEvalHandler, 0, -1},  // CasRowAdd
    /* 151 */ {"ref", kEvalHandler, 0, -1},  // CasRef
    /* 152 */ {"rref", kEvalHandler, 0, -1},  // CasRref
    /* 153 */ {"stdDev", kEvalHandler, 0, -1},  // CasStdDev
    /* 154 */ {"variance", kEvalHandler, 0, -1},  // CasVariance
    /* 155 */ {"subMat", kEvalHandler, 0, -1},  // CasSubMat
    /* 156 */ {"norm", kEvalHandler, 0, -1},  // CasNorm
    /* 157 */ {"colNorm", kEvalHandler, 0, -1},  // CasColNorm
    /* 158 */ {"rowNorm", kEvalHandler, 0, -1},  // CasRowNorm
    /* 159 */ {"unitV", kEvalHandler, 0, -1},  // CasUnitV
    /* 160 */ {"eigVl", kEvalHandler, 0, -1},  // CasEigVl
    /* 161 */ {"eigVc", kEvalHandler, 0, -1},  // CasEigVc
    /* 162 */ {"LU", kEvalHandler, 0, -1},  // CasLU
    /* 163 */ {"QR", kEvalHandler, 0, -1},  // CasQR
    /* 164 */ {"subList", kEvalHandler, 0, -1},  // CasSubList
    /* 165 */ {"angle", kEvalHandler, 0, -1},  // CasAngle
    /* 166 */ {"element", kEvalHandler, 0, 0},  // CasElement
    /* 167 */ {"lcm", kEvalHandler, 0, -1},  // CasLcm
    /* 168 */ {"conicsForm", kEvalHandler, 0, -1},  // CasConicsForm
    /* 169 */ {"compToPol", kEvalHandler, 0, -1},  // CasCompToPol
    /* 170 */ {"compToTrig", kEvalHandler, 0, -1},  // CasCompToTrig
    /* 171 */ {"re", kEvalHandler, 0, -1},  // CasRe
    /* 172 */ {"im", kEvalHandler, 0, -1},  // CasIm
    /* 173 */ {nullptr, kEvalHandler, 0, -1},  // CasSqrt
    /* 174 */ {nullptr, kEvalHandler, 0, -1},  // CasNotEqual
    /* 175 */ {"Q\xEC\xF1", kEvalHandler, 0, -1},  // CasQ1
    /* 176 */ {"Q\xEC\xF3", kEvalHandler, 0, -1},  // CasQ3
    /* 177 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 178 */ {"mode", kEvalHandler, 0, -1},  // CasMode
    /* 179 */ {"apply", kEvalUnchanged, 0, -1},
    /* 180 */ {"select", kEvalHandler, 0, -1},  // CasSelect
    /* 181 */ {"int", kEvalHandler, 0, -1},  // CasInt
    /* 182 */ {"intg", kEvalHandler, 0, -1},  // CasIntg
    /* 183 */ {"frac", kEvalHandler, 0, -1},  // CasFrac
    /* 184 */ {nullptr, kEvalHandler, 0, -1},  // CasDegreeSign
    /* 185 */ {nullptr, kEvalHandler, 0, -1},  // CasRadianSign
    /* 186 */ {nullptr, kEvalHandler, 0, -1},  // CasDegreeSignInExponent
    /* 187 */ {nullptr, kEvalHandler, 0, -1},  // CasRadianSignInExponent
    /* 188 */ {"\xEE\x0B", kEvalHandler, 0, -1},  // CasAngleOperator
    /* 189 */ {"dms", kEvalHandler, 0, -1},  // CasDms
    /* 190 */ {"toDMS", kEvalHandler, 0, -1},  // CasToDMS
    /* 191 */ {"propFrac", kEvalHandler, 0, -1},  // CasPropFrac
    /* 192 */ {"toCyl", kEvalHandler, 0, -1},  // CasToCyl
    /* 193 */ {"toPol", kEvalHandler, 0, -1},  // CasToPol
    /* 194 */ {"toRect", kEvalHandler, 0, -1},  // CasToRect
    /* 195 */ {"toSph", kEvalHandler, 0, -1},  // CasToSph
    /* 196 */ {"normal", kEvalHandler, kMarkRestricted, -1},  // CasNormal
    /* 197 */ {"rSolve", kEvalHandler, kMarkRestricted, -1},  // CasRSolve
    /* 198 */ {nullptr, kEvalHandler, 0, -1},  // CasPercentSign
    /* 199 */ {"fMin", kEvalHandler, 0, 1},  // CasFMinFMax
    /* 200 */ {"fMax", kEvalHandler, 0, 0},  // CasFMinFMax
    /* 201 */ {"factorOut", kEvalHandler, kMarkRestricted, -1},  // CasFactorOut
    /* 202 */ {"judge", kEvalHandler, 0, -1},  // CasJudge
    /* 203 */ {"toFrac", kEvalHandler, 0, -1},  // CasToFrac
    /* 204 */ {"fRound", kEvalHandler, 0, -1},  // CasFRound
    /* 205 */ {"sRound", kEvalHandler, 0, -1},  // CasSRound
    /* 206 */ {"piecewise", kEvalHandler, 0, -1},  // CasPiecewise
    /* 207 */ {"plotTest", kEvalHandler, 0, -1},  // CasPlotTest
    /* 208 */ {"pxlTest", kEvalHandler, 0, -1},  // CasPxlTest
    /* 209 */ {"rand", kEvalHandler, 0, -1},  // CasRand
    /* 210 */ {"strToExp", kEvalHandler, 0, -1},  // CasStrToExp
    /* 211 */ {"FALSE", kEvalUnchanged, 0, -1},
    /* 212 */ {"TRUE", kEvalUnchanged, 0, -1},
    /* 213 */ {nullptr, kEvalUnchanged, 0, -1},
    /* 214 */ {"rangeAppoint", kEvalHandler, 0, -1},  // CasRangeAppoint
    /* 215 */ {"move", kEvalHandler, 0, -1},  // CasMove
    /* 216 */ {"cursor", kEvalHandler, 0, -1},  // CasCursor
    /* 217 */ {"insert", kEvalHandler, 0, -1},  // CasInsert
    /* 218 */ {"completeSqr", kEvalHandler, 0, 1},  // CasCompleteSqr
    /* 219 */ {"laplace", kEvalHandler, kMarkRestricted, -1},  // CasLaplace
    /* 220 */ {"done", kEvalUnchanged, 0, -1},
    /* 221 */ {"randList", kEvalHandler, 0, -1},  // CasRandList
    /* 222 */ {"invLaplace", kEvalHandler, kMarkRestricted, -1},  // CasInvLaplace
    /* 223 */ {"percentile", kEvalHandler, 0, -1},  // CasPercentile
    /* 224 */ {"FFT", kEvalHandler, 0, 0},  // CasFFT
    /* 225 */ {"IFFT", kEvalHandler, 0, 1},  // CasFFT
    /* 226 */ {"heaviside", kEvalHandler, 0, -1},  // CasHeaviside
    /* 227 */ {"delta", kEvalHandler, 0, -1},  // CasDelta
    /* 228 */ {"fourier", kEvalHandler, kMarkRestricted, -1},  // CasFourier
    /* 229 */ {"invFourier", kEvalHandler, kMarkRestricted, -1},  // CasInvFourier
    /* 230 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 231 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 232 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 233 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 234 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 235 */ {"iFunc", kEvalHandler, 0, -1},  // CasIFunc
    /* 236 */ {"\xEE\x0F", kEvalUnchanged, 0, -1},
    /* 237 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 238 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 239 */ {"finCalc", kEvalHandler, 0, -1},  // CasFinCalc
    /* 240 */ {"getFinVal", kEvalHandler, 0, -1},  // CasGetFinVal
    /* 241 */ {"rank", kEvalHandler, 0, -1},  // CasRank
    /* 242 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 243 */ {"gamma", kEvalHandler, 0, -1},  // CasGamma
    /* 244 */ {"impDiff", kEvalHandler, kMarkRestricted, -1},  // CasImpDiff
    /* 245 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 246 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 247 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 248 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 249 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 250 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 251 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 252 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 253 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 254 */ {nullptr, kEvalUnchanged, 0, -1},  // not used
    /* 255 */ {nullptr, kEvalHandler, 0, -1},  // CasEvalUserCall
};

// Rows stand in blocks by first letter, upper and lower case together: "FFT" is in the f block and
// "LU" in the l block. Inside a block they aren't alphabetical or sorted by length: "abs" comes
// before "absExpand", but "ref" before "re". kCasCommandGroups stores the index where each block
// starts, so adding or removing a row shifts the start of every later block: a has ten rows, 0 to
// 9, hence c starts at 10. The last block starts at 162 and its six rows end at 167. Ops 57 and 58
// share a name in kCasOpTable, but "collect" leads only to 57 here.
const CasCommandRow kCasCommandRows[168] = {
    // a
    {"abs", 16},
    {"absExpand", 49},
    {"andConnect", 50},
    {"apply", 179},
    {"approx", 56},
    {"arcLen", 38},
    {"arg", 17},
    {"arrange", 51},
    {"augment", 133},
    {"angle", 165},
    // c
    {"cExpand", 81},
    {"collect", 57},
    {"conjg", 106},
    {"cos", 22},
    {"cuml", 107},
    {"cosh", 28},
    {"cosh\xED\xFC", 31},
    {"cos\xED\xFC", 25},
    {"colDim", 141},
    {"colNorm", 157},
    {"combine", 60},
    {"completeSqr", 218},
    {"compToPol", 169},
    {"compToTrig", 170},
    {"conicsForm", 168},
    {"const", 97},
    {"constn", 98},
    {"crossP", 139},
    {"cursor", 216},
    // d
    {"diff", 34},
    {"delta", 227},
    {"denominator", 45},
    {"det", 130},
    {"diag", 147},
    {"dim", 132},
    {"dms", 189},
    {"dotP", 140},
    {"dSolve", 96},
    // e
    {"eigVl", 160},
    {"eigVc", 161},
    {"element", 166},
    {"eliminate", 54},
    {"exchange", 46},
    {"exp", 18},
    {"expand", 61},
    {"expToTrig", 68},
    // f
    {"factor", 62},
    {"factorOut", 201},
    {"FFT", 224},
    {"fill", 135},
    {"finCalc", 239},
    {"fMax", 200},
    {"fMin", 199},
    {"fourier", 228},
    {"frac", 183},
    {"fRound", 204},
    // g
    {"gamma", 243},
    {"gcd", 59},
    {"getFinVal", 240},
    {"getLeft", 47},
    {"getRight", 48},
    // h
    {"heaviside", 226},
    // i
    {"ident", 134},
    {"IFFT", 225},
    {"iFunc", 235},
    {"im", 172},
    {"impDiff", 244},
    {"insert", 217},
    {"int", 181},
    {"intg", 182},
    {"invert", 114},
    {"invFourier", 229},
    {"invLaplace", 222},
    // j
    {"judge", 202},
    // l
    {"laplace", 219},
    {"lcm", 167},
    {"lim", 36},
    {"listToMat", 137},
    {"ln", 19},
    {"log", 20},
    {"LU", 162},
    // m
    {"max", 99},
    {"min", 102},
    {"mean", 100},
    {"median", 101},
    {"matToList", 136},
    {"mRow", 148},
    {"mRowAdd", 149},
    {"mod", 115},
    {"mode", 178},
    {"move", 215},
    // n
    {"nCr", 104},
    {"nPr", 105},
    {"not", 77},
    {"norm", 156},
    {"normal", 196},
    {"numerator", 44},
    // p
    {"percent", 103},
    {"percentile", 223},
    {"piecewise", 206},
    {"plotTest", 207},
    {"prod", 109},
    {"polyEval", 146},
    {"propFrac", 191},
    {"pxlTest", 208},
    // q
    {"Q\xEC\xF1", 175},
    {"Q\xEC\xF3", 176},
    {"QR", 163},
    // r
    {"randList", 221},
    {"rand", 209},
    {"rangeAppoint", 214},
    {"rank", 241},
    {"ref", 151},
    {"replace", 52},
    {"rewrite", 53},
    {"re", 171},
    {"rFactor", 80},
    {"rotate", 144},
    {"rowAdd", 150},
    {"rowDim", 142},
    {"rowNorm", 158},
    {"rref", 152},
    {"rSolve", 197},
    // s
    {"select", 180},
    {"sequence", 41},
    {"shift", 145},
    {"signum", 15},
    {"simplify", 65},
    {"sin", 21},
    {"sinh", 27},
    {"sin\xED\xFC", 24},
    {"sinh\xED\xFC", 30},
    {"solve", 66},
    {"sRound", 205},
    {"stdDev", 153},
    {"strToExp", 210},
    {"subMat", 155},
    {"seq", 113},
    {"sortA", 111},
    {"sortD", 112},
    {"subList", 164},
    {"sum", 108},
    {"sumSeq", 42},
    {"swap", 143},
    // t
    {"tan", 23},
    {"tanLine", 67},
    {"taylor", 37},
    {"tanh", 29},
    {"trn", 131},
    {"tanh\xED\xFC", 32},
    {"tan\xED\xFC", 26},
    {"toCyl", 192},
    {"toDMS", 190},
    {"toFrac", 203},
    {"toPol", 193},
    {"toRect", 194},
    {"toSph", 195},
    {"tCollect", 63},
    {"tExpand", 64},
    {"trigToExp", 69},
    // u
    {"unitV", 159},
    // v
    {"variance", 154},
    // last group
    {"diff", 34},
    {"\xEE\x53", 35},
    {"\xEE\x51", 40},
    {"\xEE\x52", 39},
    {"\xEE\x78list", 110},
    {"\xEE\x0B", 188},
};

// First row of each letter group, then the last group; the letter order is a to z.
const CasCommandGroup kCasCommandGroups[20] = {
    {'a', 0},
    {'c', 10},
    {'d', 29},
    {'e', 38},
    {'f', 46},
    {'g', 56},
    {'h', 61},
    {'i', 62},
    {'j', 73},
    {'l', 74},
    {'m', 81},
    {'n', 91},
    {'p', 97},
    {'q', 105},
    {'r', 108},
    {'s', 123},
    {'t', 144},
    {'u', 160},
    {'v', 161},
    {0, 162},
};
// clang-format on
