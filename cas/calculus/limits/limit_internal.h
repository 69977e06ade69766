// Shared pieces of the limit engine's files: the ops its rules read and the
// small helpers every rule family uses.
#pragma once

#include "cas/calculus/limits/limits.h"

// Ops of the functions the limit rules choose by.
constexpr int kOpSignumFn = 15;
constexpr int kOpAbsFn = 16;
constexpr int kOpLnFn = 19;
constexpr int kOpLogFn = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpArcsin = 24;
constexpr int kOpArccos = 25;
constexpr int kOpArctan = 26;
constexpr int kOpSinh = 27;
constexpr int kOpCosh = 28;
constexpr int kOpTanh = 29;
constexpr int kOpArcsinh = 30;
constexpr int kOpArccosh = 31;
constexpr int kOpArctanh = 32;
constexpr int kOpIntFn = 181;
constexpr int kOpIntgFn = 182;
constexpr int kOpFracFn = 183;
constexpr int kOpPiecewiseFn = 206;
constexpr int kOpHeavisideFn = 226;
constexpr int kOpDeltaFn = 227;
constexpr int kOpGammaFn = 243;
