// Token tables of the front end: the function tokens (joined by name with the
// command table and the op names once, and kept as data) and the constant
// tokens. Searched in order.
#include "cas/core/parse_text.h"

// clang-format off
const CasTokenOpRow kCasFunctionTokens[kCasFunctionTokenCount] = {
    {16, 0xE020},  // abs
    {49, 0xE021},  // absExpand
    {50, 0xE022},  // andConnect
    {165, 0xE023},  // angle
    {56, 0xE025},  // approx
    {38, 0xE026},  // arcLen
    {17, 0xE027},  // arg
    {51, 0xE028},  // arrange
    {133, 0xE029},  // augment
    {141, 0xE02A},  // colDim
    {57, 0xE02B},  // collect
    {157, 0xE02C},  // colNorm
    {60, 0xE02D},  // combine
    {169, 0xE02E},  // compToPol
    {170, 0xE02F},  // compToTrig
    {106, 0xE030},  // conjg
    {194, 0xE031},  // toRect
    {193, 0xE032},  // toPol
    {195, 0xE033},  // toSph
    {192, 0xE034},  // toCyl
    {139, 0xE035},  // crossP
    {107, 0xE036},  // cuml
    {45, 0xE037},  // denominator
    {130, 0xE038},  // det
    {147, 0xE039},  // diag
    {34, 0xE03A},  // diff
    {132, 0xE03B},  // dim
    {140, 0xE03C},  // dotP
    {96, 0xE03D},  // dSolve
    {161, 0xE03E},  // eigVc
    {160, 0xE03F},  // eigVl
    {54, 0xE040},  // eliminate
    {46, 0xE041},  // exchange
    {61, 0xE042},  // expand
    {81, 0xE043},  // cExpand
    {68, 0xE044},  // expToTrig
    {62, 0xE045},  // factor
    {80, 0xE046},  // rFactor
    {135, 0xE047},  // fill
    {239, 0xE0C2},  // finCalc
    {199, 0xE048},  // fMin
    {200, 0xE049},  // fMax
    {243, 0xE0C4},  // gamma
    {59, 0xE04A},  // gcd
    {240, 0xE0C3},  // getFinVal
    {48, 0xE04B},  // getRight
    {21, 0xE04C},  // sin
    {24, 0xE04D},  // sin followed by 0xED 0xFC
    {27, 0xE04E},  // sinh
    {30, 0xE04F},  // sinh followed by 0xED 0xFC
    {22, 0xE050},  // cos
    {25, 0xE051},  // cos followed by 0xED 0xFC
    {28, 0xE052},  // cosh
    {31, 0xE053},  // cosh followed by 0xED 0xFC
    {23, 0xE054},  // tan
    {26, 0xE055},  // tan followed by 0xED 0xFC
    {29, 0xE056},  // tanh
    {32, 0xE057},  // tanh followed by 0xED 0xFC
    {134, 0xE058},  // ident
    {172, 0xE059},  // im
    {244, 0xE0C8},  // impDiff
    {35, 0xE05A},  // the integral sign 0xEE 0x53
    {114, 0xE05B},  // invert
    {167, 0xE05C},  // lcm
    {36, 0xE05D},  // lim
    {137, 0xE05E},  // listToMat
    {19, 0xE05F},  // ln
    {20, 0xE060},  // log
    {162, 0xE0B6},  // LU
    {136, 0xE061},  // matToList
    {99, 0xE062},  // max
    {100, 0xE063},  // mean
    {101, 0xE064},  // median
    {102, 0xE065},  // min
    {115, 0xE066},  // mod
    {104, 0xE067},  // nCr
    {156, 0xE068},  // norm
    {105, 0xE069},  // nPr
    {44, 0xE06A},  // numerator
    {146, 0xE06B},  // polyEval
    {109, 0xE06C},  // prod
    {39, 0xE06D},  // 0xEE 0x52
    {163, 0xE0B7},  // QR
    {241, 0xE0C5},  // rank
    {171, 0xE06E},  // re
    {151, 0xE06F},  // ref
    {52, 0xE070},  // replace
    {53, 0xE071},  // rewrite
    {144, 0xE072},  // rotate
    {150, 0xE073},  // rowAdd
    {148, 0xE074},  // mRow
    {149, 0xE075},  // mRowAdd
    {142, 0xE076},  // rowDim
    {158, 0xE077},  // rowNorm
    {152, 0xE078},  // rref
    {41, 0xE09C},  // sequence
    {145, 0xE07A},  // shift
    {15, 0xE07B},  // signum
    {65, 0xE07C},  // simplify
    {66, 0xE07D},  // solve
    {111, 0xE07E},  // sortA
    {112, 0xE07F},  // sortD
    {153, 0xE080},  // stdDev
    {164, 0xE081},  // subList
    {155, 0xE082},  // subMat
    {108, 0xE083},  // sum
    {40, 0xE084},  // 0xEE 0x51
    {143, 0xE085},  // swap
    {67, 0xE086},  // tanLine
    {37, 0xE087},  // taylor
    {63, 0xE088},  // tCollect
    {64, 0xE089},  // tExpand
    {69, 0xE08A},  // trigToExp
    {131, 0xE08B},  // trn
    {159, 0xE08C},  // unitV
    {154, 0xE08D},  // variance
    {103, 0xE08E},  // percent
    {110, 0xE08F},  // 0xEE 0x78 followed by list
    {173, 0xE090},  // 0xEE 0x50
    {77, 0xE091},  // not
    {189, 0xE092},  // dms
    {190, 0xE093},  // toDMS
    {183, 0xE094},  // frac
    {181, 0xE095},  // int
    {182, 0xE096},  // intg
    {188, 0xE097},  // 0xEE 0x0B
    {203, 0xE098},  // toFrac
    {175, 0xE099},  // Q followed by 0xEC 0xF1
    {176, 0xE09A},  // Q followed by 0xEC 0xF3
    {178, 0xE09B},  // mode
    {113, 0xE079},  // seq
    {42, 0xE09D},  // sumSeq
    {196, 0xE09E},  // normal
    {197, 0xE09F},  // rSolve
    {191, 0xE0A0},  // propFrac
    {201, 0xE0A1},  // factorOut
    {47, 0xE0A2},  // getLeft
    {207, 0xE0A3},  // plotTest
    {208, 0xE0A4},  // pxlTest
    {210, 0xE0A5},  // strToExp
    {202, 0xE0A6},  // judge
    {206, 0xE0A7},  // piecewise
    {97, 0xE0A8},  // const
    {98, 0xE0A9},  // constn
    {166, 0xE0AA},  // element
    {180, 0xE0AB},  // select
    {179, 0xE0AC},  // apply
    {209, 0xE0AD},  // rand
    {204, 0xE0AE},  // fRound
    {205, 0xE0AF},  // sRound
    {168, 0xE0B5},  // conicsForm
    {214, 0xE0B8},  // rangeAppoint
    {215, 0xE0B0},  // move
    {216, 0xE0B1},  // cursor
    {217, 0xE0B2},  // insert
    {218, 0xE0B3},  // completeSqr
    {221, 0xE024},  // randList
    {223, 0xE0B9},  // percentile
    {219, 0xE0BA},  // laplace
    {222, 0xE0BB},  // invLaplace
    {224, 0xE0BC},  // FFT
    {225, 0xE0BD},  // IFFT
    {226, 0xE0BE},  // heaviside
    {227, 0xE0BF},  // delta
    {228, 0xE0C0},  // fourier
    {229, 0xE0C1},  // invFourier
    {235, 0xE0E2},  // iFunc
};

const CasTokenOpRow kCasConstantTokens[kCasConstantTokenCount] = {
    {43, 0xE4CF},   // ans
    {11, 0xE401},   // infinity
    {8, 0xE402},    // pi
    {9, 0xE403},    // e
    {10, 0xE405},   // i
    {85, 0xE408},   // Undefined
    {82, 0xE40A},   // Identity
    {211, 0xE406},  // FALSE
    {212, 0xE407},  // TRUE
};
// clang-format on
