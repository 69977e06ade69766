// StatCalc: names, clearing, the run and the storing of results, the work lists.
#include "apps/stat/app/stat_calc.h"

#include <cstring>

#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_read_list.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_checks.h"
#include "apps/stat/engine/sta_work.h"
#include "numtext/mbtext.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

using namespace stat_result;

// Drives a list calculation from list names to stored results. The setters fill the name buffers
// and the kind, Run makes numeric copies of lists where needed and calls the routine for the kind,
// and StoreResults writes the numbers left in values to result variables by position. Run can
// leave the names pointing at the work copies, so a caller saves them beforehand with the Get
// methods, and restores them and deletes the copies afterwards. The table names the variables that
// ClearResults removes.
const uint16_t kStatClearedResults[kStatClearedResultCount] = {
    kResidual, kNStat,   kMeanX,    kSumX,     kSumX2,    kSigmaX,   kSampleX,  kMinX,     kMaxX,     kMeanY,
    kSumY,     kSumY2,   kSumXY,    kSigmaY,   kSampleY,  kMinY,     kMaxY,     kCoefA,    kCoefB,    kCoefC,
    kCoefD,    kCoefE,   kCorr,     kCorr2,    kMse,      kQ1,       kMedian,   kQ3,       kModes,    kModeCount,
    kModeFrequency, 0xE496, 0xE497, 0xE498,   0xE499,    0xE49A,    0xE49B,    kProb,     kZ,        kMean1,
    kMean2,    kSample1, kSample2,  kSamplePooled, kN1,   kN2,       kPHat,     kPHat1,    kPHat2,    kT,
    kDf,       kSStat,   kChi2,     0xE4AC,    kF,        kDfA,      kDfB,      kDfAB,     kDfErr,    kSumSA,
    kSumSB,    kSumSAB,  kSumSErr,  kMeanSA,   kMeanSB,   kMeanSAB,  kMeanSErr, kFA,       kFB,       kFAB,
    kProbA,    kProbB,   kProbAB,   kLInterval, kRInterval, kZLower, kZUpper,   kX1InvN,   kX2InvN,   kTLower,
    kTUpper,   kXInv,    kSampleXNew, kSampleYNew, kSigmaXNew, kSigmaYNew, kSample1New, kSample2New, kSamplePooledNew,
};

namespace {

// 1 stands for the form a+bx (kind 14), 0 for ax+b (kind 3).
constexpr int kStupFlagLinearForm = 51;

// A text that does not fit gives an empty name, not a cut one: 8 bytes are copied, 9 leave the
// field zero. The field is wiped before the text is read, so the text must not lie in the field
// itself.
void CopyName(char* field, const char* text) {
  std::memset(field, 0, kStatNameField);
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  if (length < kStatNameField) std::memcpy(field, text, length);
}

bool IsNumberOne(const char* name) { return MbStrCompareNoCase(name, "1") == 0; }

// One result variable; true when the write failed for want of memory.
bool StoreFailed(uint16_t code, const DecimalNumber& value) {
  // Only lack of memory counts as failure; any other code is dropped and the storing goes on.
  return StaWriteResultByCode(code, value) == kStaInsufficientMemory;
}

}  // namespace

// The references are bound to the buffers once; later renames overwrite the buffers in place, so
// the references follow without being set again.
StatCalc::StatCalc()
    : xFolder{},
      xName{},
      yFolder{},
      yName{},
      freqFolder{},
      freqName{},
      kind(0),
      xList{xFolder, xName},
      yList{yFolder, yName},
      freqList{freqFolder, freqName},
      freqIsOne(1),
      values{},
      valid(0) {}

void StatCalc::SetXList(const char* folder, const char* name, bool clear) {
  if (clear) ClearResults();
  CopyName(xFolder, folder);
  CopyName(xName, name);
}

void StatCalc::SetYList(const char* folder, const char* name, bool clear) {
  if (clear) ClearResults();
  CopyName(yFolder, folder);
  CopyName(yName, name);
}

// A null folder or name overrides isOne: a folder with a null name and isOne false still gives 1.
uint8_t StatCalc::SetFreq(const char* folder, const char* name, bool isOne, bool clear) {
  if (clear) ClearResults();
  if (folder != nullptr && name != nullptr) {
    CopyName(freqFolder, folder);
    CopyName(freqName, name);
    freqIsOne = isOne ? 1 : 0;
  } else {
    CopyName(freqFolder, nullptr);
    CopyName(freqName, nullptr);
    freqIsOne = 1;
  }
  return freqIsOne;
}

void StatCalc::SetKind(int newKind, bool clear) {
  // ClearResults does not touch this member, so the new kind survives the clearing.
  kind = static_cast<int16_t>(newKind);
  if (clear) ClearResults();
}

// Copies the whole 9-byte field, terminator included, so both buffers must hold kStatNameField
// bytes.
void StatCalc::GetXListName(char* folder, char* name) const {
  std::memcpy(folder, xFolder, kStatNameField);
  std::memcpy(name, xName, kStatNameField);
}

void StatCalc::GetYListName(char* folder, char* name) const {
  std::memcpy(folder, yFolder, kStatNameField);
  std::memcpy(name, yName, kStatNameField);
}

void StatCalc::GetFreqName(char* folder, char* name, uint8_t* isOne) const {
  std::memcpy(folder, freqFolder, kStatNameField);
  std::memcpy(name, freqName, kStatNameField);
  if (isOne != nullptr) *isOne = freqIsOne;
}

bool StatCalc::UsesFrequencies() const { return freqIsOne == 0 && freqName[0] != 0 && !IsNumberOne(freqName); }

int StatCalc::ClearResults() {
  // The numbers in values stay; valid alone tells that they no longer count.
  valid = 0;
  StatCalcWrite(kStatCalcNone, 0);
  for (uint16_t code : kStatClearedResults) StaDeleteResultVar(code);
  StatAppGlobals& app = StatAppState();
  app.linearFormKind = 0;
  app.linearFormValues = nullptr;
  return StatAnsDelete();
}

// The names are not reset: if xName was switched to the work copy, it still names the list deleted
// here.
void StatCalc::DeleteWorkLists() {
  McsDeleteVariable(kStaWorkFolder, kStatWorkListX);
  McsDeleteVariable(kStaWorkFolder, kStatWorkListY);
  if (freqName[0] != 0 && !IsNumberOne(freqName)) McsDeleteVariable(kStaWorkFolder, kStatWorkListFreq);
}

uint16_t StatCalc::PrepareWorkLists(int forKind) {
  auto prepare = [](char* folder, char* name, const char* work) -> uint16_t {
    uint8_t copied = 0;
    const uint16_t code = StaReadList({folder, name}, {kStaWorkFolder, work}, &copied);
    // The names switch only when a copy was really made; a list that is usable as it stands keeps
    // its own name.
    if (code == 0 && copied) {
      CopyName(folder, kStaWorkFolder);
      CopyName(name, work);
    }
    return code;
  };
  if (uint16_t code = prepare(xFolder, xName, kStatWorkListX)) return code;
  const auto kindIs = [forKind](StatCalcKind k) { return forKind == static_cast<int>(k); };
  // Relies on the regression kinds being contiguous, 3 to 14. Kind 12 thus reads x and y but no
  // frequencies, while kind 20 reads x and frequencies but no y.
  const bool regression = forKind >= static_cast<int>(kStatCalcLinearAxB) && forKind <= static_cast<int>(kStatCalcLinearApBx);
  if (kindIs(kStatCalcTwoVariable) || regression) {
    if (uint16_t code = prepare(yFolder, yName, kStatWorkListY)) return code;
  }
  // The sinusoidal and logistic fits take no frequencies.
  const bool takesFrequencies = kindIs(kStatCalcOneVariable) || kindIs(kStatCalcTwoVariable) ||
                                (regression && !kindIs(kStatCalcSinR) && !kindIs(kStatCalcLogisticR)) ||
                                kindIs(kStatCalcMedBox) || kindIs(kStatCalcModBox);
  if (takesFrequencies && freqName[0] != 0 && !IsNumberOne(freqName)) {
    if (uint16_t code = prepare(freqFolder, freqName, kStatWorkListFreq)) return code;
  }
  return 0;
}

uint16_t StatCalc::Run(bool clear) {
  // Leftover copies go first. The names must therefore be the caller's own again by now: a second
  // run with xName still at "staHCALX" would delete its own input.
  DeleteWorkLists();
  uint16_t code = PrepareWorkLists(kind);
  if (code == 0) {
    SysBeginBusy();
    // Clearing waits until the lists are prepared, so an unreadable list ends the run with the
    // former results still stored.
    if (clear) ClearResults();
    switch (kind) {
      case kStatCalcOneVariable: code = RunOneVar(true); break;
      case kStatCalcTwoVariable: code = RunTwoVar(); break;
      case kStatCalcLinearAxB:
      // Both linear kinds take the same run, which sets kind from set-up flag 51: a request for
      // kind 3 while the flag is 1 ends as kind 14, and StoreResults goes by that.
      case kStatCalcLinearApBx: code = RunPolyReg(1); break;
      case kStatCalcQuadR: code = RunPolyReg(2); break;
      case kStatCalcCubicR: code = RunPolyReg(3); break;
      case kStatCalcQuartR: code = RunPolyReg(4); break;
      case kStatCalcMedMed: code = RunMedMed(); break;
      case kStatCalcLogR: code = RunLogReg(); break;
      case kStatCalcExpR: code = RunExpReg(); break;
      case kStatCalcAbExpR: code = RunAbExpReg(); break;
      case kStatCalcPowerR: code = RunPowerReg(); break;
      case kStatCalcSinR: code = RunSinReg(); break;
      case kStatCalcLogisticR: code = RunLogisticReg(); break;
      case kStatCalcMedBox: code = RunQuartileCalc(false); break;
      case kStatCalcModBox: code = RunQuartileCalc(true); break;
      // Leaves past the cleanup below, so copies made for an unknown kind stay until the caller
      // deletes them.
      default: return 0;
    }
  }
  // Covers a failed preparation too, where the x copy may exist although the y list was refused.
  if (code != 0) DeleteWorkLists();
  return code;
}

uint16_t StatCalc::StoreResults() {
  // The step through 16 bits prevents sign extension: a kind of -1 would be written as 65535, not
  // 4294967295.
  bool failed = !StatCalcWrite(static_cast<uint32_t>(static_cast<uint16_t>(kind)), 0);
  // After the first failure the remaining calls do nothing, so one check at the end is enough.
  auto store = [&](uint16_t code, int position) {
    if (!failed) failed = StoreFailed(code, values[position]);
  };
  switch (kind) {
    case kStatCalcOneVariable:
      store(kNStat, 0);
      store(kMeanX, 1);
      store(kSumX, 2);
      store(kSumX2, 3);
      store(kSigmaX, 4);
      // The same number goes to two variables, here and for the other deviations; both must be
      // kept in step.
      store(kSigmaXNew, 4);
      store(kSampleX, 5);
      store(kSampleXNew, 5);
      store(kMinX, 6);
      store(kQ1, 7);
      store(kMedian, 8);
      store(kQ3, 9);
      store(kMaxX, 10);
      if (!failed) {
        // Their answers are not looked at.
        StaWriteResultByCode(kModeCount, values[11]);
        StaWriteResultByCode(kModeFrequency, values[12]);
      }
      break;
    case kStatCalcTwoVariable:
      store(kNStat, 0);
      store(kMeanX, 1);
      store(kSumX, 2);
      store(kSumX2, 3);
      store(kSigmaX, 4);
      store(kSigmaXNew, 4);
      store(kSampleX, 5);
      store(kSampleXNew, 5);
      store(kMeanY, 6);
      store(kSumY, 7);
      store(kSumY2, 8);
      store(kSigmaY, 9);
      store(kSigmaYNew, 9);
      store(kSampleY, 10);
      store(kSampleYNew, 10);
      store(kSumXY, 11);
      store(kMinX, 12);
      store(kMaxX, 13);
      store(kMinY, 14);
      store(kMaxY, 15);
      break;
    case kStatCalcLinearAxB:
    case kStatCalcLogR:
    case kStatCalcExpR:
    case kStatCalcAbExpR:
    case kStatCalcPowerR:
    case kStatCalcLinearApBx: {
      const bool apbx = kind == kStatCalcLinearApBx;
      // Kind 14 keeps the slope first. For y = 2+3x, values holds 3 then 2, and the swap stores a
      // = 2 and b = 3.
      store(kCoefA, apbx ? 1 : 0);
      store(kCoefB, apbx ? 0 : 1);
      store(kCorr, 5);
      store(kCorr2, 6);
      store(kMse, 7);
      // The flag follows the form that was stored, and changes only once every write above has
      // succeeded.
      if (!failed && kind == kStatCalcLinearAxB) StupSetFlag(kStupFlagLinearForm, 0);
      if (!failed && apbx) StupSetFlag(kStupFlagLinearForm, 1);
      break;
    }
    case kStatCalcMedMed:
      store(kCoefA, 0);
      store(kCoefB, 1);
      // Positions 8 to 13 go to six variables, which needs their codes to be consecutive from
      // kMedX1.
      for (int k = 0; k < 6; ++k) store(static_cast<uint16_t>(kMedX1 + k), 8 + k);
      break;
    case kStatCalcQuadR:
    case kStatCalcCubicR:
    case kStatCalcQuartR:
      // The kind gives the degree: kind 5 less 3 is 2, so k runs from 0 to 2 and stores a, b and
      // c; kind 7 stores a to e.
      for (int k = 0; k <= kind - static_cast<int>(kStatCalcLinearAxB); ++k) store(static_cast<uint16_t>(kCoefA + k), k);
      store(kCorr2, 6);
      store(kMse, 7);
      break;
    case kStatCalcSinR:
    case kStatCalcLogisticR:
      // The sine fit has four coefficients, the logistic three; neither stores a correlation.
      for (int k = 0; k < (kind == kStatCalcSinR ? 4 : 3); ++k) store(static_cast<uint16_t>(kCoefA + k), k);
      store(kMse, 7);
      break;
    // The box-plot kinds end here with only the "STATCALC" record written.
    default: break;
  }
  if (!failed) return 0;
  // A partial set of results must not remain, so those already written go as well, and the record
  // returns to no calculation.
  DeleteWorkLists();
  ClearResults();
  valid = 0;
  return kStaInsufficientMemory;
}

void StatCalc::CopyValues(DecimalNumber* dst) const { std::memcpy(dst, values, 14 * sizeof(DecimalNumber)); }

// dst needs eleven slots, the last of which carries raw flag bytes and is not a number to
// calculate with.
void StatCalc::CopyBoxValues(DecimalNumber* dst) const {
  std::memcpy(dst, values, 10 * sizeof(DecimalNumber));
  dst[10] = DecimalNumber();
  dst[10].bytes[0] = LowFlag();
  dst[10].bytes[1] = HighFlag();
}

// The code is set whatever the answer, so a caller can pass over a lesser error and still know
// which it was.
bool StatCalc::IsFatal(const DecimalNumber& number, uint16_t* code) {
  *code = BcdGetError(&number);
  return *code == kStaBreak || *code == kStaInsufficientMemory;
}
