// The character codes of the statistics result variables of "system" (system-variable tokens of
// the 0xE4xx range): the variable of code c is named by its two bytes, high byte first.
#pragma once

#include <cstdint>

namespace stat_result {

inline constexpr uint16_t kResidual = 0xE463;
inline constexpr uint16_t kNStat = 0xE476;
inline constexpr uint16_t kMeanX = 0xE477;
inline constexpr uint16_t kSumX = 0xE478;
inline constexpr uint16_t kSumX2 = 0xE479;
inline constexpr uint16_t kSigmaX = 0xE47A;    // xσn, the older name
inline constexpr uint16_t kSampleX = 0xE47B;   // xσn₋₁, the older name
inline constexpr uint16_t kMinX = 0xE47C;
inline constexpr uint16_t kMaxX = 0xE47D;
inline constexpr uint16_t kMeanY = 0xE47E;
inline constexpr uint16_t kSumY = 0xE47F;
inline constexpr uint16_t kSumY2 = 0xE480;
inline constexpr uint16_t kSumXY = 0xE481;
inline constexpr uint16_t kSigmaY = 0xE482;   // yσn
inline constexpr uint16_t kSampleY = 0xE483;  // yσn₋₁
inline constexpr uint16_t kMinY = 0xE484;
inline constexpr uint16_t kMaxY = 0xE485;
inline constexpr uint16_t kCoefA = 0xE486;  // aCoef to eCoef follow one another
inline constexpr uint16_t kCoefB = 0xE487;
inline constexpr uint16_t kCoefC = 0xE488;
inline constexpr uint16_t kCoefD = 0xE489;
inline constexpr uint16_t kCoefE = 0xE48A;
inline constexpr uint16_t kCorr = 0xE48B;
inline constexpr uint16_t kCorr2 = 0xE48C;
inline constexpr uint16_t kMse = 0xE48D;
inline constexpr uint16_t kQ1 = 0xE48E;
inline constexpr uint16_t kMedian = 0xE48F;
inline constexpr uint16_t kQ3 = 0xE490;
inline constexpr uint16_t kModes = 0xE491;  // ModeStat: a number or the list of modes
inline constexpr uint16_t kModeCount = 0xE492;
inline constexpr uint16_t kModeFrequency = 0xE493;
inline constexpr uint16_t kHStart = 0xE494;
inline constexpr uint16_t kHStep = 0xE495;
inline constexpr uint16_t kMedX1 = 0xE496;  // medx₁ to medx₃, then medy₁ to medy₃
inline constexpr uint16_t kMedY1 = 0xE499;
inline constexpr uint16_t kProb = 0xE49C;
inline constexpr uint16_t kZ = 0xE49D;
inline constexpr uint16_t kMean1 = 0xE49E;
inline constexpr uint16_t kMean2 = 0xE49F;
inline constexpr uint16_t kSample1 = 0xE4A0;
inline constexpr uint16_t kSample2 = 0xE4A1;
inline constexpr uint16_t kSamplePooled = 0xE4A2;
inline constexpr uint16_t kN1 = 0xE4A3;
inline constexpr uint16_t kN2 = 0xE4A4;
inline constexpr uint16_t kPHat = 0xE4A5;
inline constexpr uint16_t kPHat1 = 0xE4A6;
inline constexpr uint16_t kPHat2 = 0xE4A7;
inline constexpr uint16_t kT = 0xE4A8;
inline constexpr uint16_t kDf = 0xE4A9;
inline constexpr uint16_t kSStat = 0xE4AA;
inline constexpr uint16_t kChi2 = 0xE4AB;
inline constexpr uint16_t kF = 0xE4AD;
inline constexpr uint16_t kDfA = 0xE4AE, kSumSA = 0xE4AF, kMeanSA = 0xE4B0, kFA = 0xE4B1, kProbA = 0xE4B2;
inline constexpr uint16_t kDfB = 0xE4B3, kSumSB = 0xE4B4, kMeanSB = 0xE4B5, kFB = 0xE4B6, kProbB = 0xE4B7;
inline constexpr uint16_t kDfAB = 0xE4B8, kSumSAB = 0xE4B9, kMeanSAB = 0xE4BA, kFAB = 0xE4BB, kProbAB = 0xE4BC;
inline constexpr uint16_t kDfErr = 0xE4BD, kSumSErr = 0xE4BE, kMeanSErr = 0xE4BF;
inline constexpr uint16_t kLInterval = 0xE4C0;
inline constexpr uint16_t kRInterval = 0xE4C1;
inline constexpr uint16_t kZLower = 0xE4C7;
inline constexpr uint16_t kZUpper = 0xE4C8;
inline constexpr uint16_t kX1InvN = 0xE4C9;
inline constexpr uint16_t kX2InvN = 0xE4CA;
inline constexpr uint16_t kTLower = 0xE4CB;
inline constexpr uint16_t kTUpper = 0xE4CC;
inline constexpr uint16_t kSlopeError = 0xE4DC;  // the standard error of b; never cleared
inline constexpr uint16_t kXInv = 0xE4DE;
inline constexpr uint16_t kSigmaXNew = 0xE4E0;   // σₓ, the newer name of xσn
inline constexpr uint16_t kSampleXNew = 0xE4E1;  // sₓ
inline constexpr uint16_t kSigmaYNew = 0xE4E2;   // σᵧ
inline constexpr uint16_t kSampleYNew = 0xE4E3;  // sᵧ
inline constexpr uint16_t kSample1New = 0xE4E4;
inline constexpr uint16_t kSample2New = 0xE4E5;
inline constexpr uint16_t kSamplePooledNew = 0xE4E6;

}  // namespace stat_result
