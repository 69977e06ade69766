// StatCalcParams: the last calculation loaded from the statistics variables.
#include "apps/stat/app/stat_calc_params.h"

#include <cstring>
#include <iterator>
#include <span>

#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"

using namespace stat_result;

namespace {

// A value of the block: read from code, then from second over it (the older and the newer name
// of one result). kStatAns reads "STATANS"; code 0 leaves the position as it was.
constexpr uint16_t kStatAns = 0xFFFF;

// The condition under which Load reads a table entry. An entry whose condition fails still takes
// up its position, so the values after it do not move.
enum When : uint8_t {
  kAlways,
  kListOnly,   // only when the data were lists (byVariables 0)
  kPooled,     // only when options bit 3 (pooled)
  kTwoBounds,  // kind 120: only when options bit 4 is clear
};

// One position of the block. Load tests code for 0 and for kStatAns before it reads a variable, so
// neither marker reaches StaReadResultVar; a second of 0 means the result has one name only.
struct ValueSpec {
  uint16_t code;
  uint16_t second;
  When when;
};

using Spec = std::span<const ValueSpec>;

// A position that the kind does not read. It keeps the later values at their usual index: the
// three holes in kLine put kCorr at 5, kCorr2 at 6 and kMse at 7, the positions StatCalc's runs
// also use.
constexpr ValueSpec kHole{0, 0, kAlways};
constexpr ValueSpec V(uint16_t code, uint16_t second = 0, When when = kAlways) { return {code, second, when}; }
constexpr ValueSpec ListOnly(uint16_t code, uint16_t second = 0) { return {code, second, kListOnly}; }

// These bits are tested on the low 16 bits of the stored options. Bit 0 counts for the kinds with
// flag bytes except kStatCalcInvNormCD, which tests kOptionOneBound instead.
constexpr int kOptionByVariables = 0x0001;
constexpr int kOptionPooled = 0x0008;
constexpr int kOptionOneBound = 0x0010;
constexpr int kAlternativeMask = 0x0700;
constexpr uint16_t kNotFilled = kStatErrorInvalidReference;

// The values of a kind in block order and position; empty for a kind outside the table.
Spec ValuesOf(uint32_t kind) {
  // The tables are static because the returned span only points at them; an automatic array would
  // be gone when ValuesOf returns. The order here equals the positions StatCalc::RunOneVar fills:
  // 6 minimum, 7 to 9 quartiles, 10 maximum, 11 and 12 the modes.
  static constexpr ValueSpec kOneVar[] = {V(kNStat), V(kMeanX), V(kSumX), V(kSumX2), V(kSigmaX, kSigmaXNew),
                                          V(kSampleX, kSampleXNew), V(kMinX), V(kQ1), V(kMedian), V(kQ3),
                                          V(kMaxX), V(kModeCount), V(kModeFrequency)};
  // Same positions as StatCalc::RunTwoVar. The y group starts at 6 with the mean and has no count
  // of its own, as position 0 serves both lists.
  static constexpr ValueSpec kTwoVar[] = {V(kNStat), V(kMeanX), V(kSumX), V(kSumX2), V(kSigmaX, kSigmaXNew),
                                          V(kSampleX, kSampleXNew), V(kMeanY), V(kSumY), V(kSumY2),
                                          V(kSigmaY, kSigmaYNew), V(kSampleY, kSampleYNew), V(kSumXY), V(kMinX),
                                          V(kMaxX), V(kMinY), V(kMaxY)};
  static constexpr ValueSpec kLine[] = {V(kCoefA), V(kCoefB), kHole, kHole, kHole, V(kCorr), V(kCorr2), V(kMse)};
  // The two coefficients change places against kLine: position 0 is read from kCoefB and position
  // 1 from kCoefA. The rest must stay equal to kLine.
  static constexpr ValueSpec kLineApBx[] = {V(kCoefB), V(kCoefA), kHole, kHole, kHole, V(kCorr), V(kCorr2), V(kMse)};
  static constexpr ValueSpec kMedMed[] = {V(kCoefA), V(kCoefB)};
  // The polynomial tables keep r² at 6 and the mean square error at 7 whatever the degree; a
  // higher degree only turns holes into coefficients. Position 5 stays a hole because no kCorr is
  // read for these models.
  static constexpr ValueSpec kQuad[] = {V(kCoefA), V(kCoefB), V(kCoefC), kHole, kHole, kHole, V(kCorr2), V(kMse)};
  static constexpr ValueSpec kCubic[] = {V(kCoefA), V(kCoefB), V(kCoefC), V(kCoefD), kHole, kHole, V(kCorr2), V(kMse)};
  static constexpr ValueSpec kQuart[] = {V(kCoefA), V(kCoefB), V(kCoefC),  V(kCoefD),
                                         V(kCoefE), kHole,     V(kCorr2), V(kMse)};
  static constexpr ValueSpec kSin[] = {V(kCoefA), V(kCoefB), V(kCoefC), V(kCoefD), kHole, kHole, kHole, V(kMse)};
  static constexpr ValueSpec kLogistic[] = {V(kCoefA), V(kCoefB), V(kCoefC), kHole, kHole, kHole, kHole, V(kMse)};
  // Position 0 is the hypothesis value, which Load reads from "STATANS" before its loop. A table
  // that starts with kStatAns therefore also needs its kind in the condition there.
  static constexpr ValueSpec kZTest[] = {V(kStatAns), V(kZ), V(kProb), V(kMeanX), ListOnly(kSampleX, kSampleXNew),
                                         V(kNStat)};
  static constexpr ValueSpec kZTest2[] = {V(kZ),      V(kProb),
                                          V(kMean1),  V(kMean2),
                                          ListOnly(kSample1, kSample1New), ListOnly(kSample2, kSample2New),
                                          V(kN1),     V(kN2)};
  static constexpr ValueSpec kPropTest[] = {V(kStatAns), V(kZ), V(kProb), V(kPHat), V(kNStat)};
  static constexpr ValueSpec kPropTest2[] = {V(kZ), V(kProb), V(kPHat1), V(kPHat2), V(kPHat), V(kN1), V(kN2)};
  static constexpr ValueSpec kTTest[] = {V(kStatAns), V(kT), V(kProb), V(kMeanX), V(kSampleX, kSampleXNew), V(kNStat)};
  // The pooled deviation has its own position 7 even when it is not read, so kN1 and kN2 are at 8
  // and 9 with or without pooling.
  static constexpr ValueSpec kTTest2[] = {V(kT),
                                          V(kProb),
                                          V(kDf),
                                          V(kMean1),
                                          V(kMean2),
                                          V(kSample1, kSample1New),
                                          V(kSample2, kSample2New),
                                          V(kSamplePooled, kSamplePooledNew, kPooled),
                                          V(kN1),
                                          V(kN2)};
  static constexpr ValueSpec kLinRegTTest[] = {V(kT),     V(kProb),  V(kDf),    V(kCoefA),     V(kCoefB),
                                               V(kSStat), V(kCorr),  V(kCorr2), V(kSlopeError)};
  static constexpr ValueSpec kChi[] = {V(kChi2), V(kProb), V(kDf)};
  // Unlike the two-sample Z and T tables, the means are the conditional entries here and the
  // deviations are read for both input forms.
  static constexpr ValueSpec kFTest[] = {V(kF),
                                         V(kProb),
                                         ListOnly(kMean1),
                                         ListOnly(kMean2),
                                         V(kSample1, kSample1New),
                                         V(kSample2, kSample2New),
                                         V(kN1),
                                         V(kN2)};
  static constexpr ValueSpec kAnova1[] = {V(kDfA),    V(kDfErr),    V(kSumSA), V(kSumSErr),
                                          V(kMeanSA), V(kMeanSErr), V(kFA),    V(kProbA)};
  // With 18 entries this table fills the block to kStatParamsValues. A longer one would make Load
  // write past the end of block.
  static constexpr ValueSpec kAnova2[] = {V(kDfA),    V(kDfB),    V(kDfAB),    V(kDfErr),    V(kSumSA),  V(kSumSB),
                                          V(kSumSAB), V(kSumSErr), V(kMeanSA),  V(kMeanSB),   V(kMeanSAB), V(kMeanSErr),
                                          V(kFA),     V(kFB),      V(kFAB),     V(kProbA),    V(kProbB),  V(kProbAB)};
  // Has the row layout of kAnova2 with holes at 2, 6, 10, 14 and 17, where the interaction values
  // would be, so both kinds share the positions of the other rows.
  static constexpr ValueSpec kAnova2NoAB[] = {V(kDfA),    V(kDfB),   kHole,     V(kDfErr),    V(kSumSA), V(kSumSB),
                                              kHole,      V(kSumSErr), V(kMeanSA), V(kMeanSB), kHole,     V(kMeanSErr),
                                              V(kFA),     V(kFB),      kHole,      V(kProbA),  V(kProbB), kHole};
  static constexpr ValueSpec kZInt[] = {V(kLInterval), V(kRInterval), V(kMeanX), ListOnly(kSampleX, kSampleXNew),
                                        V(kNStat)};
  static constexpr ValueSpec kZInt2[] = {V(kLInterval),
                                         V(kRInterval),
                                         V(kMean1),
                                         V(kMean2),
                                         ListOnly(kSample1, kSample1New),
                                         ListOnly(kSample2, kSample2New),
                                         V(kN1),
                                         V(kN2)};
  static constexpr ValueSpec kPropInt[] = {V(kLInterval), V(kRInterval), V(kPHat), V(kNStat)};
  static constexpr ValueSpec kPropInt2[] = {V(kLInterval), V(kRInterval), V(kPHat1), V(kPHat2), V(kN1), V(kN2)};
  static constexpr ValueSpec kTInt[] = {V(kLInterval), V(kRInterval), V(kMeanX), V(kSampleX, kSampleXNew), V(kNStat)};
  static constexpr ValueSpec kTInt2[] = {V(kLInterval),
                                         V(kRInterval),
                                         V(kDf),
                                         V(kMean1),
                                         V(kMean2),
                                         V(kSample1, kSample1New),
                                         V(kSample2, kSample2New),
                                         V(kSamplePooled, kSamplePooledNew, kPooled),
                                         V(kN1),
                                         V(kN2)};
  static constexpr ValueSpec kProbOnly[] = {V(kProb)};
  static constexpr ValueSpec kNormCD[] = {V(kProb), V(kZLower), V(kZUpper)};
  // The second boundary is skipped when options bit 4 is set; position 1 then keeps its earlier
  // bytes.
  static constexpr ValueSpec kInvNorm[] = {V(kX1InvN), V(kX2InvN, 0, kTwoBounds)};
  static constexpr ValueSpec kTCD[] = {V(kProb), V(kTLower), V(kTUpper)};
  static constexpr ValueSpec kInverse[] = {V(kXInv)};

  // Taking the array by reference keeps its length in the type, so one lambda turns tables of
  // different sizes into spans of the right size.
  auto all = [](const auto& table) { return Spec(table); };
  switch (kind) {
    case kStatCalcOneVariable: return all(kOneVar);
    case kStatCalcTwoVariable: return all(kTwoVar);
    case kStatCalcLinearAxB:
    case kStatCalcLogR:
    case kStatCalcExpR:
    case kStatCalcAbExpR:
    case kStatCalcPowerR: return all(kLine);
    case kStatCalcLinearApBx: return all(kLineApBx);
    case kStatCalcMedMed: return all(kMedMed);
    case kStatCalcQuadR: return all(kQuad);
    case kStatCalcCubicR: return all(kCubic);
    case kStatCalcQuartR: return all(kQuart);
    case kStatCalcSinR: return all(kSin);
    case kStatCalcLogisticR: return all(kLogistic);
    case kStatCalcOneSampleZTest: return all(kZTest);
    case kStatCalcTwoSampleZTest: return all(kZTest2);
    case kStatCalcOnePropZTest: return all(kPropTest);
    case kStatCalcTwoPropZTest: return all(kPropTest2);
    case kStatCalcOneSampleTTest: return all(kTTest);
    case kStatCalcTwoSampleTTest: return all(kTTest2);
    case kStatCalcLinRegTTest: return all(kLinRegTTest);
    case kStatCalcChiTest:
    case kStatCalcChiGofTest: return all(kChi);
    case kStatCalcTwoSampleFTest: return all(kFTest);
    case kStatCalcOneWayAnova: return all(kAnova1);
    case kStatCalcTwoWayAnova: return all(kAnova2);
    case kStatCalcTwoWayAnovaNoInteraction: return all(kAnova2NoAB);
    case kStatCalcOneSampleZInt: return all(kZInt);
    case kStatCalcTwoSampleZInt: return all(kZInt2);
    case kStatCalcOnePropZInt: return all(kPropInt);
    case kStatCalcTwoPropZInt: return all(kPropInt2);
    case kStatCalcOneSampleTInt: return all(kTInt);
    case kStatCalcTwoSampleTInt: return all(kTInt2);
    case kStatCalcNormCD: return all(kNormCD);
    case kStatCalcInvNormCD: return all(kInvNorm);
    case kStatCalcTCD: return all(kTCD);
    case kStatCalcNormPD:
    case kStatCalcTPD:
    case kStatCalcChiPD:
    case kStatCalcChiCD:
    case kStatCalcFPD:
    case kStatCalcFCD:
    case kStatCalcBinomialPD:
    case kStatCalcBinomialCD:
    case kStatCalcPoissonPD:
    case kStatCalcPoissonCD:
    case kStatCalcGeoPD:
    case kStatCalcGeoCD:
    case kStatCalcHypergeoPD:
    case kStatCalcHypergeoCD: return all(kProbOnly);
    case kStatCalcInvChiCD:
    case kStatCalcInvTCD:
    case kStatCalcInvFCD:
    case kStatCalcInvBinomialCD:
    case kStatCalcInvPoissonCD:
    case kStatCalcInvGeoCD:
    case kStatCalcInvHypergeoCD: return all(kInverse);
    // An empty span is the sign for an unknown kind; Load answers it with kNotFilled before it
    // touches the block.
    default: return {};
  }
}

// Decides the layout as well as the content: FlagBytes, and through it ValueOffset, Alternative
// and Load, depend on this list. Adding a kind here moves its alternative and its values by four
// bytes.
bool HasFlagBytes(uint32_t kind) {
  switch (kind) {
    case kStatCalcOneSampleZTest:
    case kStatCalcTwoSampleZTest:
    case kStatCalcOneSampleTTest:
    case kStatCalcTwoSampleTTest:
    case kStatCalcTwoSampleFTest:
    case kStatCalcOneSampleZInt:
    case kStatCalcTwoSampleZInt:
    case kStatCalcOneSampleTInt:
    case kStatCalcTwoSampleTInt:
    case kStatCalcInvNormCD: return true;
    default: return false;
  }
}

// The range test relies on the test kinds being numbered without a gap from the one-sample Z test
// to the regression T test. A kind numbered in between would gain four alternative bytes before
// its values.
bool HasAlternative(uint32_t kind) {
  return (kind >= kStatCalcOneSampleZTest && kind <= kStatCalcLinRegTTest) || kind == kStatCalcTwoSampleFTest;
}

bool HasPooled(uint32_t kind) { return kind == kStatCalcTwoSampleTTest || kind == kStatCalcTwoSampleTInt; }

}  // namespace

// Kind and block start at zero, so Value and Alternative can be called before Load has run.
StatCalcParams::StatCalcParams() : callerFields{}, kind(0), options(0), block{}, resultsValid(0) {}

// The mask drops the other option bits first: options 0x0209 leave 0x200 and give 3. Two bits set
// together, such as 0x300, match neither case and give 1.
int StatCalcParams::AlternativeFromOptions(int options) {
  switch (options & kAlternativeMask) {
    case 0x100: return 2;
    case 0x200: return 3;
    default: return 1;
  }
}

// The cast makes a negative kind a large unsigned number, which matches no case and gives 0 bytes.
int StatCalcParams::FlagBytes(int kind) { return HasFlagBytes(static_cast<uint32_t>(kind)) ? kStatParamsFlagBytes : 0; }

// Examples: kind 100 has both headers, 4 + 4 = 8; kind 102 only the alternative, 0 + 4 = 4; kind
// 112 only the flags, 4 + 0 = 4.
int StatCalcParams::ValueOffset(int kind) {
  return FlagBytes(kind) + (HasAlternative(static_cast<uint32_t>(kind)) ? kStatParamsAlternativeBytes : 0);
}

int32_t StatCalcParams::Alternative() const {
  // Without this test the first bytes of value 0, or the flag bytes, would be returned as an
  // alternative.
  if (!HasAlternative(static_cast<uint32_t>(kind))) return 0;
  int32_t alternative = 0;
  // Copied bytewise because block is a byte array and promises no alignment for a 32-bit integer.
  std::memcpy(&alternative, block + FlagBytes(kind), sizeof alternative);
  return alternative;
}

DecimalNumber StatCalcParams::Value(int k) const {
  DecimalNumber x;
  // An index outside 0 to 17 gives a default constructed number. At the largest offset, 8, value
  // 17 begins at 8 + 17 * 12 = 212 and ends at 224, just the size of block.
  if (k >= 0 && k < kStatParamsValues) {
    std::memcpy(&x, block + ValueOffset(kind) + k * sizeof x, sizeof x);
  }
  return x;
}

// The steps have a fixed order: options and kind first, since the offsets depend on them, then the
// hypothesis, the flag bytes and the alternative, and last the table's values. Options and kind
// are already replaced when an early return reports 33.
uint16_t StatCalcParams::Load() {
  // Bit 15 makes the field negative, but the tests below mask single lower bits and are not
  // affected by the sign.
  options = static_cast<int16_t>(StatCalcReadSecond() & 0xFFFF);
  // The full 32-bit value is kept for the table lookup. A stored 0x10064 cut to 16 bits would be
  // 100, a kind of the table; uncut it finds no table and the result is 33.
  const uint32_t stored = StatCalcReadKind();
  // A stored kind that does not fit the 16-bit field must not alias a kind of the table.
  kind = stored <= 0x7FFF ? static_cast<int16_t>(stored) : 0;
  const Spec values = ValuesOf(stored);
  if (values.empty()) return kNotFilled;

  // Start of value 0. The loop below moves slot on by one number per table entry.
  uint8_t* slot = block + ValueOffset(kind);
  // The three kinds whose table starts with kStatAns. This read comes before any write to the
  // block, so a failure leaves the old block whole.
  if (stored == kStatCalcOneSampleZTest || stored == kStatCalcOnePropZTest || stored == kStatCalcOneSampleTTest) {
    DecimalNumber hypothesis;
    if (!StatAnsReadValue(&hypothesis)) return kNotFilled;
    std::memcpy(slot, &hypothesis, sizeof hypothesis);
  }
  // Kind kStatCalcInvNormCD uses the same flag byte for another choice and takes it from bit 4:
  // options 0x10 set it, options 0x01 do not.
  const bool byVariables =
      HasFlagBytes(stored) &&
      (stored == kStatCalcInvNormCD ? (options & kOptionOneBound) != 0 : (options & kOptionByVariables) != 0);
  const bool pooled = HasPooled(stored) && (options & kOptionPooled) != 0;
  // Other kinds must not get these writes, as their alternative or value 0 begins at byte 0.
  if (HasFlagBytes(stored)) {
    block[0] = byVariables ? 1 : 0;
    block[1] = pooled ? 1 : 0;
    block[2] = block[3] = 0;
  }
  if (HasAlternative(stored)) {
    const int32_t alternative = AlternativeFromOptions(options);
    // Falls at offset 4 behind the flag bytes or at 0 without them; in both cases ValueOffset
    // leaves exactly these four bytes free before value 0.
    std::memcpy(block + FlagBytes(kind), &alternative, sizeof alternative);
  }

  bool anyRead = false;
  for (const ValueSpec& value : values) {
    // The position is saved and slot moved on before any continue, so a hole or a skipped entry
    // still uses up its 12 bytes.
    uint8_t* position = slot;
    slot += sizeof(DecimalNumber);
    if (value.code == 0) continue;
    if (value.code == kStatAns) {
      // Counts as a value read, so for these three kinds the result is 0 even if no result
      // variable can be read.
      anyRead = true;  // read above
      continue;
    }
    // A skipped position is not cleared: it keeps what an earlier Load put there, so the flag
    // bytes have to be consulted before it is shown.
    if ((value.when == kListOnly && byVariables) || (value.when == kPooled && !pooled) ||
        (value.when == kTwoBounds && byVariables)) {
      continue;
    }
    DecimalNumber x;
    bool read = StaReadResultVar(value.code, &x);
    // The call stands left of the || so that the second name is read even when the first
    // succeeded; the other way round it would be skipped.
    if (value.second != 0) read = StaReadResultVar(value.second, &x) || read;
    // Written also when the read failed, because x then carries the error value to be shown at
    // this position.
    std::memcpy(position, &x, sizeof x);
    anyRead = anyRead || read;
  }
  // Kinds up to this one, the variable statistics and regressions, succeed even if no variable was
  // read; their positions then hold error values.
  if (stored <= kStatCalcLinearApBx) return 0;
  return anyRead ? 0 : kNotFilled;
}
