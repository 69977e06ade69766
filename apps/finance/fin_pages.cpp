// The fifteen calculation pages and their solve operations: the inputs each solvable field
// takes, the combinations refused with their messages, and the routine called.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "apps/finance/fin_page.h"
#include "apps/finance/fin_window.h"
#include "storage/messages.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "numtext/decimal_round.h"

namespace {

// Messages of the refusals.
constexpr int32_t kMsgRateTooLow = 2142;
constexpr int32_t kMsgSameSign = 2143;
constexpr int32_t kMsgNForRate = 2144;
// Judges a rate that was just solved, where 2142 judges one the user entered; both draw the line
// at -100.
constexpr int32_t kMsgRateSolution = 2145;
constexpr int32_t kMsgCashSameSign = 2147;
// Not a refusal: the help text for the entry count prompt, shown without selecting the Help tab.
constexpr int32_t kMsgCashHelp = 1811;
// Doubles as a return code of FinReadCashList, so the Cash Flow page compares the code with this
// number and then shows it as the message.
constexpr int32_t kMsgCashNotReal = 2156;
constexpr int32_t kMsgPm1AfterPm2 = 2117;
constexpr int32_t kMsg360Days = 2136;
constexpr int32_t kMsgDayCountRange = 2172;
// The depreciation methods that use a rate show 2148 for a negative input, the others 2278; the
// limit on J also has two messages, chosen by YR1.
constexpr int32_t kMsgDeprNegative = 2148;
constexpr int32_t kMsgDeprNegativeNoRate = 2278;
constexpr int32_t kMsgDeprN = 2149;
constexpr int32_t kMsgDeprJ = 2150;
constexpr int32_t kMsgDeprJFullYear = 2155;
constexpr int32_t kMsgRdvForPrice = 2151;
constexpr int32_t kMsgCpnForPrice = 2152;
constexpr int32_t kMsgYieldWithCoupon = 2153;
constexpr int32_t kMsgYieldWithoutCoupon = 2154;

// Lets plain integers, such as limits and date parts, go through the same decimal compare and
// display routines as the field values.
DecimalNumber Int(int32_t n) {
  DecimalNumber x{};
  BcdFromInt(n, &x);
  return x;
}

// Passed to the routines in place of the unknown being solved and of inputs that the current
// settings leave out.
const DecimalNumber kZero{};

// -1, 0 or 1 for a against b.
int Cmp(const DecimalNumber& a, int32_t b) { return FinCompareSigned(a, Int(b)); }
// -1, 0 or 1.
int SignOf(const DecimalNumber& x) {
  // FinSign answers with codes, not with a signed number: 2 becomes -1, 4 becomes 1 and anything
  // else counts as 0.
  const uint16_t s = FinSign(x);
  return s == 2 ? -1 : (s == 4 ? 1 : 0);
}

// A value or 0 for an input that does not apply.
DecimalNumber Or0(const DecimalNumber* v) { return v ? *v : kZero; }

// Pages whose every field is solved from all the others.
class AllOthersPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;

 protected:
  // Takes the other fields in page order; false (with 1886 shown, also after an input's own
  // box) when one lacks a value.
  bool TakeOthers(FinSolveError& error, int32_t solved) {
    // Take does nothing once an earlier input was refused, so the loop needs no early exit. All
    // inputs are taken before any is tested for a value, so text still standing in a later field
    // gets stored too.
    for (const FinFieldEntry* e = FieldTable(); e->id != kFinTableEnd; ++e)
      if (e->id != solved) Take(error, e->id);
    // A refused text makes the set incomplete whatever values are stored for the fields.
    bool complete = !error.captureFailed;
    for (const FinFieldEntry* e = FieldTable(); e->id != kFinTableEnd; ++e)
      if (e->id != solved && !Value(e->id)) complete = false;
    if (!complete) error.active = 1;
    return complete;
  }
  // The routine's answer: the result, or a calculation error.
  static int32_t Answer(FinSolveError& error, uint16_t code) {
    return code == 0 ? Done(error) : Refuse(error, kFinMsgCalculationError);
  }
  // Reads a missing value as 0, so it can't tell an empty field from a zero. Call it only after
  // the inputs were found complete.
  DecimalNumber V(int32_t id) const { return Or0(Value(id)); }
};

// Solves interest or future value from the same three inputs, days, rate and present value; the
// field asked for only picks the routine. A missing input returns 0 with the error record as it
// started, active with message 1886, and the pages below rely on that default too.
class FinSimpleInterestPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (id != kFinSi && id != kFinSfv) return 0;
    for (int32_t f : {kFinDays, kFinRate, kFinPv}) Take(error, f);
    if (error.captureFailed) return 0;
    if (!Value(kFinDays) || !Value(kFinRate) || !Value(kFinPv)) return 0;
    const int basis = Setting(kFinSetDaysInYear);
    const uint16_t code = id == kFinSi
                              ? FinSimpleInterest(result, *Value(kFinDays), *Value(kFinRate), *Value(kFinPv), basis)
                              : FinSimpleFutureValue(result, *Value(kFinDays), *Value(kFinRate), *Value(kFinPv), basis);
    return code == 0 ? Done(error) : Refuse(error, kFinMsgCalculationError);
  }
};

// Solves one of five linked values from the other four plus kFinPy and kFinCy. The position of the
// unknown in kMain drives everything: which field is not taken, which argument is zero and which
// operation the routine runs.
class FinCompoundInterestPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    static constexpr int32_t kMain[] = {kFinN, kFinRate, kFinPv, kFinPmt, kFinFv};
    int slot = -1;
    // For kFinPv slot becomes 2, so v[2] is passed as zero and the operation code is '!' + 2,
    // which is '#'. An id outside the five leaves slot at -1 and nothing is taken.
    for (int i = 0; i < 5; ++i)
      if (kMain[i] == id) slot = i;
    if (slot < 0) return 0;
    for (int32_t f : kMain)
      if (f != id) Take(error, f);
    Take(error, kFinPy);
    Take(error, kFinCy);
    if (error.captureFailed) return 0;
    // Tested before the check for missing values, so a rate of -100 or less gets its own message
    // even while another field is empty. -100 itself is refused, -99.5 passes.
    if (id != kFinRate && Value(kFinRate) && Cmp(*Value(kFinRate), -100) <= 0) return Refuse(error, kMsgRateTooLow);
    for (int32_t f : kMain)
      if (f != id && !Value(f)) return 0;
    if (!Value(kFinPy) || !Value(kFinCy)) return 0;
    if (id == kFinRate) {
      // Solving the rate needs money flowing both ways: PV -1000, PMT 0, FV 1500 has signs -1, 0,
      // 1 and passes, while three positive amounts are refused. Three zeros count as equal signs
      // and are refused too.
      const int pv = SignOf(*Value(kFinPv));
      if (pv == SignOf(*Value(kFinPmt)) && pv == SignOf(*Value(kFinFv))) return Refuse(error, kMsgSameSign);
      if (Cmp(*Value(kFinN), 0) <= 0) return Refuse(error, kMsgNForRate);
    }
    DecimalNumber v[5];
    // The order of kMain must match the argument order of FinTvmSolve: N, rate, PV, PMT, FV.
    // Reordering the array would also shift the operation codes.
    for (int i = 0; i < 5; ++i) v[i] = i == slot ? kZero : *Value(kMain[i]);
    const uint16_t code = FinTvmSolve(static_cast<uint8_t>('!' + slot), result, v[0], v[1], v[2], v[3], v[4],
                                      *Value(kFinPy), *Value(kFinCy), Setting(kFinSetPaymentDate),
                                      Setting(kFinSetOddPeriod));
    if (code != 0) return Refuse(error, kFinMsgCalculationError);
    // Looked at only after the code was 0, because before that *result need not hold an answer.
    if (id == kFinRate && Cmp(*result, -100) <= 0) return Refuse(error, kMsgRateSolution);
    return Done(error);
  }
};

// Works on a list of amounts that is not typed into a field but picked in a dialog and stored in
// the page data under kFinCash. The count prompt is the list's only display here, so each change
// of the list has to go through ShowValues to keep its text right.
class FinCashFlowPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;

  // The base shows the ordinary fields; the prompt's text is set here. Without page data the count
  // is taken as 0 and the text for an empty list appears.
  void ShowValues() override {
    FinCalcPage::ShowValues();
    const int32_t count = Data() ? Data()->GetCount(kFinCash) : 0;
    if (count <= 0) {
      SetCountText(MsgGetText(kFinMsgCashEmpty));
      return;
    }
    char text[64];
    // The message text itself is the format string, so it must contain one conversion for an int
    // and no other. The result is cut to 63 characters.
    std::snprintf(text, sizeof text, MsgGetText(kFinMsgCashEntries), static_cast<int>(count));
    SetCountText(text);
  }
  // Resets the prompt's text along with the fields; the override itself does not touch the stored
  // list.
  void ClearDisplay() override {
    FinCalcPage::ClearDisplay();
    SetCountText(MsgGetText(kFinMsgCashEmpty));
  }
  void Resize(const UiRect& rect) override {
    FinCalcPage::Resize(rect);
    // Stretches the prompt to 10 pixels before the page's right edge: with the page ending at 300
    // it ends at 290. A page too narrow to leave any width keeps the old rectangle, and an
    // unchanged one is not resized again.
    if (UiObject* count = Find(kFinCashCountId, false)) {
      UiRect r = count->realRect;
      r.right = static_cast<int16_t>(realRect.right - 10);
      if (r.right > r.left && r != count->realRect) count->Resize(r);
    }
  }
  int16_t Message(UiMessage& m) override {
    // A control's signals are numbered from the base in blocks of 16 per id, so signal 8 of
    // control 3410 is the base plus 54568. Any other message goes to the base page.
    if (m.type != kUiMsgSignalBase + 16 * kFinCashCountId + 8) return FinCalcPage::Message(m);
    if (Host()) Host()->ShowHelpText(kMsgCashHelp, false);
    // The count keeps the focus across the dialog: the Help text it leaves stays readable.
    if (UiObject* count = Find(kFinCashCountId, false)) UiSetFocus(count);
    // The dialog writes the choice through these pointers. They are declared before the holder so
    // that they are destroyed after it.
    std::string folder, name;
    ModalHolder holder(new FinCashListDialog(&folder, &name));
    // Leaving the dialog without OK, or with no name chosen, keeps the current list.
    if (holder.Run() != FinCashListDialog::kOkId || name.empty()) return 0;
    std::vector<DecimalNumber> values;
    // The list is replaced only on code 0. Code 2156 brings up the Help tab with its message;
    // other codes leave the list as it was and show nothing from here.
    const int32_t code = FinReadCashList(folder.c_str(), name.c_str(), &values);
    if (code == kMsgCashNotReal) {
      if (Host()) Host()->ShowHelpText(kMsgCashNotReal, true);
    } else if (code == 0 && Data()) {
      Data()->SetValues(kFinCash, values.data(), static_cast<int32_t>(values.size()));
      ShowValues();
    }
    return 0;
  }
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    // The range test and the operation code both count on the result ids being consecutive, with
    // kFinNpv first: it gives '1', the next id '2' and so on.
    if (id < kFinNpv || id > kFinNfv) return 0;
    // The rate is taken for every result, kFinIrr included, so an empty rate field stops that
    // solve as well.
    Take(error, kFinRate);
    if (error.captureFailed) return 0;
    const DecimalNumber* cash = Value(kFinCash);
    int32_t count = Data() ? Data()->GetCount(kFinCash) : 0;
    if (!Value(kFinRate) || !cash || count < 1) return 0;
    // Entries beyond the limit are left out of the calculation; the prompt still shows the full
    // count.
    if (count > kFinMaxCashEntries) count = kFinMaxCashEntries;
    if (id == kFinNpv && Cmp(*Value(kFinRate), -100) <= 0) return Refuse(error, kMsgRateTooLow);
    if (id == kFinIrr) {
      // A rate of return needs at least one entry whose sign differs from the first. -500, 200,
      // 400 passes at the second entry; 100, 200 is refused, and so is a list of one entry, since
      // the loop has nothing to compare.
      const int first = SignOf(cash[0]);
      bool mixed = false;
      for (int32_t i = 1; i < count; ++i) mixed = mixed || SignOf(cash[i]) != first;
      if (!mixed) return Refuse(error, kMsgCashSameSign);
    }
    const uint16_t code = FinCashFlowSolve(static_cast<uint8_t>('1' + (id - kFinNpv)), result, *Value(kFinRate),
                                           static_cast<uint16_t>(count), cash);
    if (code != 0) return Refuse(error, kFinMsgCalculationError);
    // A rate of return of -50 or less is no answer.
    if (id == kFinIrr && Cmp(*result, -50) <= 0) return Refuse(error, kFinMsgCalculationError);
    return Done(error);
  }
 private:
  void SetCountText(const char* text) {
    if (auto* count = dynamic_cast<UiPrompt*>(Find(kFinCashCountId, false))) {
      count->SetText(text);
      count->RepaintNow();
    }
  }
};

// Solves three kinds of result over a range of payments, from kFinPm1 to kFinPm2, out of one fixed
// set of seven inputs. All seven are needed whichever result is asked for.
class FinAmortizationPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    // The id plus 48 is the operation code handed to FinAmortSolve, so renumbering these field ids
    // would change which result is computed.
    if (id < kFinBal || id > kFinSumPrn) return 0;
    static constexpr int32_t kInputs[] = {kFinPm1, kFinPm2, kFinRate, kFinPv, kFinPmt, kFinPy, kFinCy};
    for (int32_t f : kInputs) Take(error, f);
    if (error.captureFailed) return 0;
    for (int32_t f : kInputs)
      if (!Value(f)) return 0;
    // Equal numbers pass and describe a single payment; from 5 to 3 is refused.
    if (FinCompareSigned(*Value(kFinPm2), *Value(kFinPm1)) < 0) return Refuse(error, kMsgPm1AfterPm2);
    // Whatever the routine leaves, an error value included, is the field's value.
    FinAmortSolve(static_cast<uint8_t>(id + 48), result, *Value(kFinPm1), *Value(kFinPm2), *Value(kFinPy),
                  *Value(kFinCy), Setting(kFinSetPaymentDate), *Value(kFinRate), *Value(kFinPv), *Value(kFinPmt));
    return Done(error);
  }
};

// Converts between two forms of an interest rate: each is solved from the other together with N,
// so only one of the two fields is ever an input.
class FinInterestConversionPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (id != kFinEff && id != kFinApr) return 0;
    const int32_t other = id == kFinEff ? kFinApr : kFinEff;
    Take(error, kFinN);
    Take(error, other);
    if (error.captureFailed || !Value(kFinN) || !Value(other)) return 0;
    const uint16_t code = id == kFinEff ? FinEffFromApr(result, *Value(kFinN), *Value(other))
                                        : FinAprFromEff(result, *Value(kFinN), *Value(other));
    return code == 0 ? Done(error) : Refuse(error, kFinMsgCalculationError);
  }
};

class FinCostSellMarginPage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    // Ids outside the range return before TakeOthers, so no field text is captured for them.
    if (id < kFinCost || id > kFinMargin) return 0;
    if (!TakeOthers(error, id)) {
      // Only the pages of the break-even family show 1886 after an input's own box.
      if (error.captureFailed) error.active = 0;
      return 0;
    }
    // Stays 0 when no branch matches, and Answer would then report success with *result unset. A
    // field added to the range needs its own branch.
    uint16_t code = 0;
    if (id == kFinCost) code = FinCostFromMargin(result, V(kFinMargin), V(kFinSell));
    if (id == kFinSell) code = FinSellFromMargin(result, V(kFinCost), V(kFinMargin));
    if (id == kFinMargin) code = FinMarginFromCost(result, V(kFinCost), V(kFinSell));
    return Answer(error, code);
  }
};

// The Day Count and Bond pages: their date parts follow the Date Format.
class FinDatePage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  // The layout is redone only when the Date Format differs from the one last laid out. It comes
  // before the base call so that the values are written into fields already in their places.
  void ShowValues() override {
    const int32_t format = FinGetFormatSetting(kFinSetDateFormat);
    if (format != datesLaidOutFor_) LayoutDates(format);
    FinCalcPage::ShowValues();
  }

 protected:
  // A date is three consecutive ids, month, day and year, counted from first, whatever order the
  // screen shows them in. True means all three were accepted and hold a value.
  bool TakeDate(FinSolveError& error, int32_t first) {
    for (int32_t f = first; f < first + 3; ++f) Take(error, f);
    return !error.captureFailed && Value(first) && Value(first + 1) && Value(first + 2);
  }
  // Writes a date part straight into its field without moving the focus there.
  void ShowWhole(int32_t id, int32_t value) { SetFieldValue(id, Control(id), Int(value), false); }
};

// Solves the days between two dates, or either date from the other and the days. The days come
// back through *result like other answers; a solved date fills three fields, so the page writes
// those itself.
class FinDayCountPage : public FinDatePage {
 public:
  using FinDatePage::FinDatePage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    const int basis = Setting(kFinSetDaysInYear);
    if (id == kFinDays) {
      // Both results are stored before they are tested. Joining the two calls with || would skip
      // the second date when the first is incomplete and leave its text uncaptured.
      const bool d1 = TakeDate(error, kFinD1Month);
      const bool d2 = TakeDate(error, kFinD2Month);
      if (!d1 || !d2) return 0;
      const uint16_t code = FinDaysBetween(result, IntValue(kFinD1Year), IntValue(kFinD1Month), IntValue(kFinD1Day),
                                           IntValue(kFinD2Year), IntValue(kFinD2Month), IntValue(kFinD2Day), basis);
      return code == 0 ? Done(error) : Refuse(error, kFinMsgCalculationError);
    }
    if (id != kFinD2FromD1 && id != kFinD1FromD2) return 0;
    // Shifting a date is refused in the 360-day setting before any field is taken; counting the
    // days between two dates works in either setting.
    if (basis == kFinYear360) return Refuse(error, kMsg360Days);
    const bool forward = id == kFinD2FromD1;
    const bool known = TakeDate(error, forward ? kFinD1Month : kFinD2Month);
    Take(error, kFinDays);
    if (!known || error.captureFailed || !Value(kFinDays)) return 0;
    // Both dates go to FinDateShift by pointer. The known one is the input and the solved one is
    // read back from the same variables.
    int y1 = IntValue(kFinD1Year), m1 = IntValue(kFinD1Month), d1 = IntValue(kFinD1Day);
    int y2 = IntValue(kFinD2Year), m2 = IntValue(kFinD2Month), d2 = IntValue(kFinD2Day);
    const uint16_t code = FinDateShift(forward ? kFinShiftForward : kFinShiftBack, basis, &y1, &m1, &d1, &y2, &m2,
                                       &d2, *Value(kFinDays));
    // Must come before the general test, which would turn a date outside the range into a plain
    // calculation error.
    if (code == kFinNoResult) return Refuse(error, kMsgDayCountRange);
    if (code != 0) return Refuse(error, kFinMsgCalculationError);
    const int32_t first = forward ? kFinD2Month : kFinD1Month;
    ShowWhole(first, forward ? m2 : m1);
    ShowWhole(first + 1, forward ? d2 : d1);
    ShowWhole(first + 2, forward ? y2 : y1);
    // The return value 0 says there is no single result to show. Clearing active keeps the
    // record's default message 1886 from being taken as the outcome.
    error.active = 0;
    return 0;  // no field of its own
  }
};

// Solves the depreciation of year kFinJ by the method whose field was asked for, and fills kFinRdv
// as a second result.
class FinDepreciationPage : public FinCalcPage {
 public:
  using FinCalcPage::FinCalcPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (id < kFinSl || id > kFinDb) return 0;
    // Only these two methods use the rate. For the others it is not taken, not checked and passed
    // as zero.
    const bool rate = id == kFinFp || id == kFinDb;
    Take(error, kFinN);
    if (rate) Take(error, kFinRate);
    for (int32_t f : {kFinPv, kFinFv, kFinJ, kFinYr1}) Take(error, f);
    if (error.captureFailed) return 0;
    // Negative amounts are refused before missing ones are looked for, so a negative kFinPv gets
    // its message even while kFinN is empty. Empty fields are skipped here and caught by the next
    // loop.
    for (int32_t f : {kFinRate, kFinPv, kFinFv}) {
      if (f == kFinRate && !rate) continue;
      if (Value(f) && SignOf(*Value(f)) < 0) return Refuse(error, rate ? kMsgDeprNegative : kMsgDeprNegativeNoRate);
    }
    for (int32_t f : {kFinN, kFinPv, kFinFv, kFinJ, kFinYr1})
      if (!Value(f)) return 0;
    if (rate && !Value(kFinRate)) return 0;
    const DecimalNumber& n = *Value(kFinN);
    const DecimalNumber& j = *Value(kFinJ);
    // With 12 months in the first year the last year is N; with fewer, the rest of the life runs
    // into year N + 1. For N = 5 and YR1 = 12, J = 6 is refused with 2155; with YR1 = 7, J = 6
    // passes and J = 7 is refused with 2150.
    const bool fullYear = Cmp(*Value(kFinYr1), 12) == 0;
    if (Cmp(n, 255) > 0) return Refuse(error, kMsgDeprN);
    // BcdAdd adds into its first argument, so it works on a copy; n refers to the value in the
    // page data.
    DecimalNumber nPlusOne = n;
    const DecimalNumber one = Int(1);
    BcdAdd(&nPlusOne, &one);
    if (!fullYear && FinCompareSigned(j, nPlusOne) > 0) return Refuse(error, kMsgDeprJ);
    if (fullYear && FinCompareSigned(j, n) > 0) return Refuse(error, kMsgDeprJFullYear);
    // The routine also returns a third value, which this page does not show.
    DecimalNumber rdv{}, third{};
    // Operation codes run from 0x81 for kFinSl in the order of the field ids, so the ids must stay
    // consecutive.
    const uint16_t code = FinDepreciation(static_cast<uint8_t>(0x81 + (id - kFinSl)), result, &rdv, &third, n,
                                          rate ? *Value(kFinRate) : kZero, *Value(kFinPv), *Value(kFinFv), j,
                                          *Value(kFinYr1));
    if ((code & 0xFFFF) != 0) return Refuse(error, kFinMsgCalculationError);
    // Written only after the routine succeeded, so a refusal leaves the previous value standing.
    SetFieldValue(kFinRdv, Control(kFinRdv), rdv, false);
    return Done(error);
  }
};

// Solves price from yield or yield from price. The bond interval setting decides whether the life
// of the bond comes from kFinN or from two dates; the unused form is neither taken nor required,
// and the routines get it as zeros with termFlag telling them which to use.
class FinBondPage : public FinDatePage {
 public:
  using FinDatePage::FinDatePage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (id != kFinBondPrc && id != kFinYld) return 0;
    const bool byTerm = Setting(kFinSetBondInterval) == 1;
    Take(error, kFinCpn);
    if (byTerm) Take(error, kFinN);
    Take(error, kFinRdv);
    bool dates = true;
    if (!byTerm) {
      // Kept in two variables so that the second date is taken even when the first is incomplete.
      const bool d1 = TakeDate(error, kFinD1Month);
      const bool d2 = TakeDate(error, kFinD2Month);
      dates = d1 && d2;
    }
    const int32_t other = id == kFinBondPrc ? kFinYld : kFinBondPrc;
    Take(error, other);
    if (error.captureFailed) return 0;
    if (!Value(kFinCpn) || !Value(kFinRdv) || !Value(other) || (byTerm ? !Value(kFinN) : !dates)) return 0;
    const DecimalNumber& rdv = *Value(kFinRdv);
    const DecimalNumber& cpn = *Value(kFinCpn);
    FinBondDates when{};
    if (!byTerm) {
      when = FinBondDates{IntValue(kFinD1Year), IntValue(kFinD1Month), IntValue(kFinD1Day),
                          IntValue(kFinD2Year), IntValue(kFinD2Month), IntValue(kFinD2Day)};
    }
    const DecimalNumber term = byTerm ? *Value(kFinN) : kZero;
    const int basis = Setting(kFinSetDaysInYear);
    const int interval = Setting(kFinSetBondFrequency);
    const int termFlag = byTerm ? 1 : 0;
    if (id == kFinBondPrc) {
      if (SignOf(rdv) < 0) return Refuse(error, kMsgRdvForPrice);
      if (SignOf(cpn) < 0) return Refuse(error, kMsgCpnForPrice);
      DecimalNumber interest{}, cost{};
      const uint16_t code =
          FinBondPrice(result, &interest, &cost, rdv, cpn, *Value(kFinYld), term, when, basis, interval, termFlag);
      if (code != 0) return Refuse(error, kFinMsgCalculationError);
      // Interest and cost are by-products of solving the price; solving the yield does not write
      // them.
      SetFieldValue(kFinInt, Control(kFinInt), interest, false);
      SetFieldValue(kFinCost, Control(kFinCost), cost, false);
      return Done(error);
    }
    const DecimalNumber& prc = *Value(kFinBondPrc);
    // The price is money paid out and must not be positive, while the redemption value must not be
    // negative: CPN 5, RDV 100, PRC -95 passes, PRC 95 is refused.
    if (SignOf(cpn) > 0 && (SignOf(rdv) < 0 || SignOf(prc) > 0)) return Refuse(error, kMsgYieldWithCoupon);
    // Without a coupon the gain can only come from price and redemption, so both must be non-zero
    // as well: RDV 100 with PRC 0 is refused here but would pass with a coupon.
    if (SignOf(cpn) == 0 && (SignOf(rdv) <= 0 || SignOf(prc) >= 0)) return Refuse(error, kMsgYieldWithoutCoupon);
    const uint16_t code = FinBondYield(result, rdv, cpn, prc, term, when, basis, interval, termFlag);
    return code == 0 ? Done(error) : Refuse(error, kFinMsgCalculationError);
  }
};

class FinBreakEvenPage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (id < kFinUnitPrc || id > kFinRatio) return 0;
    const int sales = Setting(kFinSetBreakEven);
    const int ratio = Setting(kFinSetProfit);
    // Two settings choose between paired fields: break-even as sales or quantity, and profit as a
    // ratio or an amount. With sales at 1 and ratio at 0, solving kFinFc takes kFinSbe, kFinPrf,
    // kFinUnitPrc and kFinVcu.
    const int32_t quantity = sales == 1 ? kFinSbe : kFinQbe;
    const int32_t profit = ratio == 1 ? kFinRatio : kFinPrf;
    const int32_t inputs[] = {quantity, profit, kFinUnitPrc, kFinVcu, kFinFc};
    for (int32_t f : inputs)
      if (f != id) Take(error, f);
    bool complete = !error.captureFailed;
    for (int32_t f : inputs)
      if (f != id && !Value(f)) complete = false;
    // Also reached after a refused text: the record is made active again so that 1886 follows the
    // input's own box.
    if (!complete) {
      error.active = 1;
      return 0;
    }
    // The inputs the settings leave out are passed as 0.
    const auto in = [&](int32_t f) {
      const bool taken = f == quantity || f == profit || f == kFinUnitPrc || f == kFinVcu || f == kFinFc;
      return taken && f != id ? V(f) : kZero;
    };
    uint16_t code = 0;
    // A routine gets the flag for each pair it has to choose from. Solving one member of a pair
    // drops that pair's flag: FinBevProfit takes only sales, FinBevQuantity only ratio.
    switch (id) {
      case kFinUnitPrc:
        code = FinBevPrice(result, in(kFinFc), in(kFinPrf), in(kFinQbe), in(kFinRatio), in(kFinSbe), in(kFinVcu), sales, ratio);
        break;
      case kFinVcu:
        code = FinBevUnitCost(result, in(kFinFc), in(kFinUnitPrc), in(kFinPrf), in(kFinQbe), in(kFinRatio), in(kFinSbe),
                              sales, ratio);
        break;
      case kFinFc:
        code = FinBevFixedCost(result, in(kFinUnitPrc), in(kFinPrf), in(kFinQbe), in(kFinRatio), in(kFinSbe), in(kFinVcu),
                               sales, ratio);
        break;
      case kFinPrf:
        code = FinBevProfit(result, in(kFinFc), in(kFinUnitPrc), in(kFinQbe), in(kFinSbe), in(kFinVcu), sales);
        break;
      case kFinQbe:
        code = FinBevQuantity(result, in(kFinFc), in(kFinUnitPrc), in(kFinPrf), in(kFinRatio), in(kFinVcu), ratio);
        break;
      case kFinSbe:
        code = FinBevSales(result, in(kFinFc), in(kFinUnitPrc), in(kFinPrf), in(kFinRatio), in(kFinVcu), ratio);
        break;
      default:
        code = FinBevRatio(result, in(kFinFc), in(kFinUnitPrc), in(kFinQbe), in(kFinSbe), in(kFinVcu), sales);
        break;
    }
    return Answer(error, code);
  }
};

class FinMarginOfSafetyPage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    // An id that is not in this page's table stops the test before TakeOthers, so no field is
    // captured.
    if (!FinFindField(FieldTable(), id) || !TakeOthers(error, id)) return 0;
    uint16_t code = 0;
    if (id == kFinSal) code = FinMosSales(result, V(kFinMos), V(kFinMosSbe));
    if (id == kFinMosSbe) code = FinMosBreakEven(result, V(kFinSal), V(kFinMos));
    if (id == kFinMos) code = FinMosMargin(result, V(kFinSal), V(kFinMosSbe));
    return Answer(error, code);
  }
};

class FinOperatingLeveragePage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (!FinFindField(FieldTable(), id) || !TakeOthers(error, id)) return 0;
    uint16_t code = 0;
    // The argument order differs between these routines, and all arguments have the same type, so
    // the compiler can't catch a swap: the degree takes FC, VC, SAL, the sales take DOL, FC, VC.
    if (id == kFinDol) code = FinDolDegree(result, V(kFinFc), V(kFinVc), V(kFinSal));
    if (id == kFinSal) code = FinDolSales(result, V(kFinDol), V(kFinFc), V(kFinVc));
    if (id == kFinVc) code = FinDolVarCost(result, V(kFinDol), V(kFinFc), V(kFinSal));
    if (id == kFinFc) code = FinDolFixedCost(result, V(kFinDol), V(kFinVc), V(kFinSal));
    return Answer(error, code);
  }
};

class FinFinancialLeveragePage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (!FinFindField(FieldTable(), id) || !TakeOthers(error, id)) return 0;
    uint16_t code = 0;
    if (id == kFinDfl) code = FinDflDegree(result, V(kFinLevInt), V(kFinEbit));
    if (id == kFinLevInt) code = FinDflInterest(result, V(kFinDfl), V(kFinEbit));
    if (id == kFinEbit) code = FinDflEbit(result, V(kFinDfl), V(kFinLevInt));
    return Answer(error, code);
  }
};

class FinCombinedLeveragePage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    if (!FinFindField(FieldTable(), id) || !TakeOthers(error, id)) return 0;
    uint16_t code = 0;
    if (id == kFinDcl) code = FinDclDegree(result, V(kFinSal), V(kFinFc), V(kFinLevInt), V(kFinVc));
    // Here variable cost comes before sales, while FinDclDegree and FinDclFixedCost take sales
    // first.
    if (id == kFinLevInt) code = FinDclInterest(result, V(kFinDcl), V(kFinFc), V(kFinVc), V(kFinSal));
    if (id == kFinFc) code = FinDclFixedCost(result, V(kFinDcl), V(kFinLevInt), V(kFinSal), V(kFinVc));
    if (id == kFinSal) code = FinDclSales(result, V(kFinDcl), V(kFinFc), V(kFinLevInt), V(kFinVc));
    if (id == kFinVc) code = FinDclVarCost(result, V(kFinDcl), V(kFinFc), V(kFinLevInt), V(kFinSal));
    return Answer(error, code);
  }
};

// Holds two independent groups of three, sales with price and quantity sold, and variable cost
// with unit cost and quantity made. A field is solved from the two others of its group, so
// TakeOthers, which would demand the whole page, is not used.
class FinQuantityConversionPage : public AllOthersPage {
 public:
  using AllOthersPage::AllOthersPage;
  int32_t SolveField(FinSolveError& error, int32_t id, DecimalNumber* result) override {
    struct Mode {
      int32_t solved;
      uint8_t mode;
      int32_t first, second;
    };
    // Each row gives the solved field, the routine's mode and the two inputs it needs.
    static constexpr Mode kModes[] = {
        {kFinSal, 0xF1, kFinUnitPrc, kFinQtySold},   {kFinUnitPrc, 0xF2, kFinSal, kFinQtySold},
        {kFinVc, 0xF3, kFinQtyMade, kFinVcu},        {kFinVcu, 0xF4, kFinQtyMade, kFinVc},
        {kFinQtySold, 0xF5, kFinSal, kFinUnitPrc},   {kFinQtyMade, 0xF6, kFinVc, kFinVcu},
    };
    const Mode* mode = nullptr;
    for (const Mode& m : kModes)
      if (m.solved == id) mode = &m;
    if (!mode) return 0;
    // Taken in page order.
    for (const FinFieldEntry* e = FieldTable(); e->id != kFinTableEnd; ++e)
      if (e->id == mode->first || e->id == mode->second) Take(error, e->id);
    if (error.captureFailed || !Value(mode->first) || !Value(mode->second)) {
      error.active = 1;
      return 0;
    }
    const auto in = [&](int32_t f) { return f == mode->first || f == mode->second ? V(f) : kZero; };
    // The routine has one quantity argument for both groups, so the mode decides which field fills
    // it. Solving kFinVcu uses mode 0xF4: quantity made and kFinVc are passed, price and sales are
    // zero.
    const bool sales = mode->mode == 0xF1 || mode->mode == 0xF2 || mode->mode == 0xF5;
    const DecimalNumber qty = sales ? in(kFinQtySold) : in(kFinQtyMade);
    return Answer(error, FinQuantityConvert(mode->mode, result, in(kFinUnitPrc), qty, in(kFinSal), in(kFinVc), in(kFinVcu)));
  }
};

}  // namespace

// The kind picks the class, with its solve rules, and is also passed on, since the page looks up
// its field and setting tables by it; the start page's constructor takes no kind. The page is
// allocated with new, and the caller must check for null on an unknown kind.
FinCalcPage* FinCreatePage(int32_t kind, const UiRect& rect, FinHistory* history, FinPageHost* host) {
  switch (kind) {
    case kFinSimpleInterest: return new FinSimpleInterestPage(rect, kind, history, host);
    case kFinCompoundInterest: return new FinCompoundInterestPage(rect, kind, history, host);
    case kFinCashFlow: return new FinCashFlowPage(rect, kind, history, host);
    case kFinAmortization: return new FinAmortizationPage(rect, kind, history, host);
    case kFinInterestConversion: return new FinInterestConversionPage(rect, kind, history, host);
    case kFinCostSellMargin: return new FinCostSellMarginPage(rect, kind, history, host);
    case kFinDayCount: return new FinDayCountPage(rect, kind, history, host);
    case kFinDepreciation: return new FinDepreciationPage(rect, kind, history, host);
    case kFinBond: return new FinBondPage(rect, kind, history, host);
    case kFinBreakEven: return new FinBreakEvenPage(rect, kind, history, host);
    case kFinMarginOfSafety: return new FinMarginOfSafetyPage(rect, kind, history, host);
    case kFinOperatingLeverage: return new FinOperatingLeveragePage(rect, kind, history, host);
    case kFinFinancialLeverage: return new FinFinancialLeveragePage(rect, kind, history, host);
    case kFinCombinedLeverage: return new FinCombinedLeveragePage(rect, kind, history, host);
    case kFinQuantityConversion: return new FinQuantityConversionPage(rect, kind, history, host);
    case kFinStartPage: return new FinStartPage(rect, history, host);
    default: return nullptr;
  }
}
