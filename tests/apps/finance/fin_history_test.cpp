// Page values and the calculation history: list operations, the stored form of "finance",
// and loads of damaged data.
#include "apps/finance/fin_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_image.h"
#include "storage/mcs_state.h"
#include "storage/mcs_variable.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

DecimalNumber Int(int32_t n) {
  DecimalNumber x{};
  BcdFromInt(n, &x);
  return x;
}

// One third has no finite decimal form, so it fills the mantissa. Any step that rounds or shortens
// a value on its way through storage shows up with it.
DecimalNumber Third() {
  DecimalNumber x = Int(1);
  const DecimalNumber three = Int(3);
  BcdDivide(&x, &three);
  return x;
}

// Compares the 12 stored bytes, not the numeric value, so even a difference in the last digit
// counts.
bool Same(const DecimalNumber& a, const DecimalNumber& b) { return std::memcmp(a.bytes, b.bytes, 12) == 0; }

// Appends the low 32 bits with the highest byte first, the order the stored form uses. The wide
// parameter lets callers pass negative numbers and large counts alike: -5 becomes FF FF FF FB.
void Put32(Bytes* b, int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(u >> s));
}

// The 26 bytes that open a stored history. The position and the page count follow directly, at
// offsets 26 and 30.
Bytes HeaderBytes() {
  Bytes b = {12, 8, 1, 0, 'F', 'i', 'n', 'a', 'n', 'c', 'i', 'a', 'l', 0, 0, 0, 'C', 'a', 'l', 'c', 'u', 'l', 'a', 0, 1, 0};
  return b;
}

// Gives each test a freshly formatted store and helpers that move histories and raw bytes in and
// out of the one variable they share. Tests either save through FinHistory and inspect the bytes,
// or write bytes by hand and see what Load makes of them.
class FinHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(McsFormat(), kMcsOk);
    // The byte order is shared stream state, so it is put back before each test to keep one test
    // from affecting the next.
    StreamResetByteOrder();
  }
  void TearDown() override { McsResetStore(); }

  // The writer is fed twice, once before StartWritingPass and once after it, so Save must produce
  // the same bytes both times and must not change the history.
  static void SaveTo(FinHistory& h) {
    McsVarWriter out("finance", "system", 78);
    h.Save(out);
    out.StartWritingPass();
    h.Save(out);
    ASSERT_EQ(out.ErrorCode(), 0);
  }
  static void LoadFrom(FinHistory& h) {
    McsVarReader in("finance", "system", 78);
    // A failed ASSERT only leaves this helper; the calling test carries on with the history as it
    // was.
    ASSERT_TRUE(in.Exists());
    h.Load(in);
  }
  // Copies the variable's bytes out of the store. When it isn't found the result is empty, so
  // callers check the size before they take iterators into it.
  static Bytes Stored() {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable("system", "finance", nullptr, nullptr, &data, &size) != kMcsOk) return {};
    return Bytes(data, data + size);
  }
  // Stores arbitrary bytes through the same two passes as SaveTo, without FinHistory taking part,
  // so that a test can build data that Save would not write.
  static void WriteRaw(const Bytes& bytes) {
    McsVarWriter out("finance", "system", 78);
    out.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    out.StartWritingPass();
    out.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(out.ErrorCode(), 0);
  }
  static void ExpectStartPageOnly(const FinHistory& h) {
    // This has to stop the helper, because the lines below dereference the current node.
    ASSERT_NE(h.First(), nullptr);
    EXPECT_EQ(h.First(), h.Last());
    EXPECT_EQ(h.Current(), h.First());
    EXPECT_EQ(h.Current()->kind, kFinStartPage);
  }
  // NewPage alone leaves the data without field and setting arrays, so they are built here from
  // the kind's tables. The pointer belongs to the history's node and is good only while that node
  // stays in the list.
  static FinPageData* Built(FinHistory& h, int32_t kind) {
    h.NewPage(kind);
    FinPageData* d = h.Current()->data;
    d->InitFields(FinFieldTable(kind));
    d->InitSettings(FinSettingTable(kind));
    return d;
  }
};

}}  // namespace

TEST_F(FinHistoryTest, PushingOverTheStartPageLeavesOnlyTheNewPage) {
  FinHistory h(nullptr);
  ExpectStartPageOnly(h);
  // The start page is replaced and not kept as an older page, hence a count of 1 and not 2.
  h.NewPage(kFinCompoundInterest);
  EXPECT_EQ(h.NodeCount(), 1);
  EXPECT_EQ(h.Current()->kind, kFinCompoundInterest);
  EXPECT_EQ(h.First(), h.Current());
}

TEST_F(FinHistoryTest, GoingBackAndChoosingDropsTheNewerPages) {
  FinHistory h(nullptr);
  // Leaves pages 0, 1, 2, 3 with 3 current; the two steps back then end on page 1.
  for (int32_t k : {0, 1, 2, 3}) h.NewPage(k);
  h.Back();
  h.Back();
  EXPECT_EQ(h.Current()->kind, 1);
  h.NewPage(kFinBond);
  // Pages 2 and 3 were newer than the current one and are gone, which leaves 0, 1 and the bond
  // page.
  EXPECT_EQ(h.NodeCount(), 3);
  EXPECT_EQ(h.Last()->kind, kFinBond);
  EXPECT_EQ(h.Last()->previous->kind, 1);
  // Forward on the newest page must change nothing.
  h.Forward();
  EXPECT_EQ(h.Current()->kind, kFinBond);
  // Five steps over three pages: Back has to stop at the first page.
  for (int i = 0; i < 5; ++i) h.Back();
  EXPECT_EQ(h.Current(), h.First());
}

TEST_F(FinHistoryTest, DeletingPages) {
  FinHistory h(nullptr);
  h.RemoveCurrent();  // the start page stays
  ExpectStartPageOnly(h);
  h.NewPage(0);
  // Removing the only page may not leave an empty list, so the start page comes back.
  h.RemoveCurrent();
  ExpectStartPageOnly(h);
  for (int32_t k : {4, 5, 6}) h.NewPage(k);
  h.Back();
  h.RemoveCurrent();  // the next page becomes current
  EXPECT_EQ(h.Current()->kind, 6);
  EXPECT_EQ(h.NodeCount(), 2);
  h.RemoveCurrent();  // none after it: the previous one
  EXPECT_EQ(h.Current()->kind, 4);
  EXPECT_EQ(h.First(), h.Last());
}

TEST_F(FinHistoryTest, CommonFieldsFromCompoundInterestToAmortization) {
  FinHistory h(nullptr);
  FinPageData* ci = Built(h, kFinCompoundInterest);
  // Each field gets a different number, so a value copied from the wrong field can't pass the
  // comparison below.
  int32_t n = 1;
  for (const FinFieldEntry* e = FinFieldTable(kFinCompoundInterest); e->id != kFinTableEnd; ++e) {
    const DecimalNumber v = Int(n++);
    ci->SetValues(e->id, &v, 1);
  }
  FinPageData* am = Built(h, kFinAmortization);
  am->CopyCommonFields(*ci);
  // Goes through the target's table: the five fields that both kinds have must arrive with equal
  // bytes, and the rest must stay without values.
  for (const FinFieldEntry* e = FinFieldTable(kFinAmortization); e->id != kFinTableEnd; ++e) {
    const bool shared = e->id == kFinRate || e->id == kFinPv || e->id == kFinPmt || e->id == kFinPy || e->id == kFinCy;
    EXPECT_EQ(am->GetCount(e->id), shared ? 1 : 0) << e->id;
    if (shared) {
      EXPECT_TRUE(Same(*am->GetValues(e->id), *ci->GetValues(e->id)));
    }
  }
  // Copying a page onto itself must not clear the values it is about to read.
  am->CopyCommonFields(*am);
  EXPECT_EQ(am->GetCount(kFinPv), 1);
  // Ids that the page's tables don't hold are answered with -1; no entry is added for them.
  EXPECT_EQ(am->SetValues(33, nullptr, 0), -1);
  EXPECT_EQ(am->ClearField(33), -1);
  EXPECT_EQ(am->GetSetting(kFinSetDaysInYear), -1);
}

TEST_F(FinHistoryTest, SettingsGoThroughFinaForm) {
  FinHistory h(nullptr);
  FinPageData* si = Built(h, kFinSimpleInterest);
  EXPECT_EQ(si->GetSetting(kFinSetDaysInYear), 0);
  // Setting a page's value also changes FinaForm, so the two agree right away.
  si->SetSetting(kFinSetDaysInYear, 1);
  EXPECT_EQ(FinGetFormatSetting(kFinSetDaysInYear), 1);
  si->SetSetting(kFinSetPaymentDate, 1);  // not on this page
  EXPECT_EQ(FinGetFormatSetting(kFinSetPaymentDate), 0);
  // Changes FinaForm behind the page's back, so that the next check can only pass if ApplySettings
  // writes the page's own 1 over it.
  FinSetFormatSetting(kFinSetDaysInYear, 0);
  si->ApplySettings();
  EXPECT_EQ(FinGetFormatSetting(kFinSetDaysInYear), 1);
  // FinaForm is at 0 again while the page still holds 1. After Reset the page must read 0 and its
  // PV must be gone.
  FinSetFormatSetting(kFinSetDaysInYear, 0);
  const DecimalNumber v = Int(7);
  si->SetValues(kFinPv, &v, 1);
  si->Reset();
  EXPECT_EQ(si->GetCount(kFinPv), 0);
  EXPECT_EQ(si->GetSetting(kFinSetDaysInYear), 0);
}

TEST_F(FinHistoryTest, TheHistoryGivesFinaFormItsSnapshotBack) {
  FinSetFormatSetting(kFinSetPaymentDate, 1);
  {
    FinHistory h(nullptr);
    EXPECT_EQ(h.Snapshot()[kFinSetPaymentDate], 1);
    // Both changes are made while the history exists. When it goes out of scope it writes its
    // snapshot back, so payment date returns to 1 and odd period to 2.
    FinSetFormatSetting(kFinSetPaymentDate, 0);
    FinSetFormatSetting(kFinSetOddPeriod, 0);
  }
  EXPECT_EQ(FinGetFormatSetting(kFinSetPaymentDate), 1);
  EXPECT_EQ(FinGetFormatSetting(kFinSetOddPeriod), 2);
}

TEST_F(FinHistoryTest, SavedAndLoadedKeepsPagesValuesSettingsAndCurrentPage) {
  FinHistory h(nullptr);
  FinPageData* ci = Built(h, kFinCompoundInterest);
  const DecimalNumber third = Third();
  ci->SetValues(kFinPv, &third, 1);
  ci->SetSetting(kFinSetPaymentDate, 1);
  FinPageData* cash = Built(h, kFinCashFlow);
  // Three values in one field, with the one-third last, check the stored order and count as well
  // as the precision.
  const DecimalNumber flows[3] = {Int(-100), Int(30), third};
  cash->SetValues(kFinCash, flows, 3);
  h.NewPage(kFinBond);  // never shown: no arrays
  // Makes the middle page current, so that position 1 of 3 pages differs from both ends and a load
  // that just picks the first or last is noticed.
  h.Back();
  SaveTo(h);

  const Bytes stored = Stored();
  // Needed before the iterator arithmetic below: 26 header bytes plus two 4-byte numbers.
  ASSERT_GE(stored.size(), 34u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 26), HeaderBytes());
  // The current page's position, counted from 0, and then the number of pages.
  EXPECT_EQ(Bytes(stored.begin() + 26, stored.begin() + 34), (Bytes{0, 0, 0, 1, 0, 0, 0, 3}));
  // The last page: its kind, then F = 1 and S = 1 (the variable may pad the end).
  const Bytes lastPage = {0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 1};
  // Searches the last 16 bytes for the 12-byte page record, which leaves room for up to 4 bytes of
  // padding after it.
  const auto at = std::search(stored.end() - 16, stored.end(), lastPage.begin(), lastPage.end());
  EXPECT_NE(at, stored.end());

  FinHistory loaded(nullptr);
  LoadFrom(loaded);
  ASSERT_EQ(loaded.NodeCount(), 3);
  EXPECT_EQ(loaded.CurrentPosition(), 1);
  EXPECT_EQ(loaded.Current()->kind, kFinCashFlow);
  const FinPageData* c = loaded.Current()->data;
  ASSERT_EQ(c->GetCount(kFinCash), 3);
  EXPECT_TRUE(Same(c->GetValues(kFinCash)[2], third));
  const FinPageData* first = loaded.First()->data;
  ASSERT_EQ(first->GetCount(kFinPv), 1);
  EXPECT_TRUE(Same(*first->GetValues(kFinPv), third));
  EXPECT_EQ(first->GetSetting(kFinSetPaymentDate), 1);
  // This setting was never changed on the page, so it must come back with the value it got when
  // the page was built.
  EXPECT_EQ(first->GetSetting(kFinSetOddPeriod), 2);
  // Counts of 1 stand for arrays without entries, so the page must load as not built, ready to be
  // filled when it is first shown.
  EXPECT_FALSE(loaded.Last()->data->FieldsBuilt());
}

TEST_F(FinHistoryTest, PageDataWithoutEntriesLoadsEmpty) {
  Bytes b;
  // Stored counts are one more than the number of entries, so 1 for the fields and 1 for the
  // settings means that neither has any.
  Put32(&b, 1);
  Put32(&b, 1);
  WriteRaw(b);
  McsVarReader in("finance", "system", 78);
  FinPageData d;
  EXPECT_TRUE(d.Load(in));
  EXPECT_TRUE(d.Fields().empty());
  EXPECT_TRUE(d.Settings().empty());
  // The entry count keeps the stored form's extra one, even with an empty list.
  EXPECT_EQ(d.FieldEntryCount(), 1);
  // Counts below 1 read as 1.
  Bytes zero;
  Put32(&zero, 0);
  Put32(&zero, -5);
  WriteRaw(zero);
  // The variable was rewritten, so it is read through a new reader that starts at its beginning.
  McsVarReader again("finance", "system", 78);
  FinPageData e;
  EXPECT_TRUE(e.Load(again));
  EXPECT_TRUE(e.Fields().empty());
}

TEST_F(FinHistoryTest, AStoredPositionBeyondThePagesMakesTheLastCurrent) {
  // With two pages only 0 and 1 are valid. The cases are one far beyond, one negative, and 2, the
  // first value past the end.
  for (int64_t position : {5LL, -1LL, 2LL}) {
    Bytes b = HeaderBytes();
    Put32(&b, position);
    Put32(&b, 2);
    for (int32_t kind : {4, 5}) {
      Put32(&b, kind);
      Put32(&b, 1);
      Put32(&b, 1);
    }
    WriteRaw(b);
    FinHistory h(nullptr);
    LoadFrom(h);
    ASSERT_EQ(h.NodeCount(), 2) << position;
    EXPECT_EQ(h.Current()->kind, 5) << position;
  }
}

TEST_F(FinHistoryTest, DamagedHistoriesLoadAsOneStartPage) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Writes a page's kind and field count and, for a count above 1, a single field id with its
  // value count c. The settings count is left to the caller, so a case can also end the data right
  // there.
  const auto page = [](Bytes* b, int32_t kind, int64_t f, int64_t c) {
    Put32(b, kind);
    Put32(b, f);
    if (f > 1) {
      Put32(b, kFinRate);
      Put32(b, c);
    }
  };
  std::vector<Case> cases;
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 0x7FFFFFFF);  // far more pages than bytes: refused at once
    page(&b, 0, 1, 0);
    Put32(&b, 1);
    cases.push_back({"huge page count", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, -3);
    cases.push_back({"negative page count", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 1);
    // The count claims over a billion fields, but the data ends after one. Load has to give up
    // without reserving room for them.
    page(&b, 1, 0x40000000, 0);
    cases.push_back({"huge field count", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 1);
    // At 12 bytes a value this count needs 3,221,225,472 bytes, more than a signed 32-bit size can
    // hold, so it must be refused before such a product is relied on.
    page(&b, 1, 2, 0x10000000);
    cases.push_back({"huge value count", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 1);
    page(&b, 1, 2, -1);
    Put32(&b, 1);
    cases.push_back({"negative value count", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 2);
    page(&b, 4, 1, 0);
    Put32(&b, 1);
    Put32(&b, 5);  // the second page ends early
    Put32(&b, 3);
    cases.push_back({"cut short", b});
  }
  {
    Bytes b = HeaderBytes();
    // Byte 16 is the first letter of the header's second name; everything else in the header stays
    // valid.
    b[16] = 'X';
    Put32(&b, 0);
    Put32(&b, 0);
    cases.push_back({"wrong header", b});
  }
  {
    Bytes b = HeaderBytes();
    Put32(&b, 0);
    Put32(&b, 1);
    // A page of unknown kind is skipped, and as it is the only one, the load ends with no pages
    // and falls back to the start page.
    page(&b, 77, 1, 0);
    Put32(&b, 1);
    cases.push_back({"only an unknown kind", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.bytes);
    FinHistory h(nullptr);
    // Gives the history a page before loading, so that a refused load is seen to replace the old
    // content and not just leave it alone.
    h.NewPage(3);
    McsVarReader in("finance", "system", 78);
    h.Load(in);
    ExpectStartPageOnly(h);
    // Limits how far the reader may run past the data, 12 bytes at most. A loop that follows a
    // false count to its end would go well beyond that.
    EXPECT_LE(in.BytesRead(), static_cast<int64_t>(c.bytes.size()) + 12);
  }
}

TEST_F(FinHistoryTest, LoadedPagesAreBroughtToTheirKindsTables) {
  Bytes b = HeaderBytes();
  Put32(&b, 0);
  Put32(&b, 3);
  // An unknown kind between good pages is skipped.
  Put32(&b, 99);
  Put32(&b, 1);
  Put32(&b, 1);
  // Compound interest with a stray field, I% with two values, P/Y, and a bad Odd Period.
  Put32(&b, kFinCompoundInterest);
  // Three field entries follow, stored as 4 because counts are one too high.
  Put32(&b, 4);
  // Id 57 is not in this kind's table, so the entry has to be dropped.
  Put32(&b, 57);
  Put32(&b, 0);
  Put32(&b, kFinRate);
  // I% takes a single value here; of the two stored, the first, 5, must be the one kept.
  Put32(&b, 2);
  for (int32_t v : {5, 6}) {
    DecimalNumber x = Int(v);
    // Written as the stream writes a number: ten bytes, then the exponent word big-endian.
    const uint16_t word = *reinterpret_cast<const uint16_t*>(x.bytes + 10);
    b.insert(b.end(), x.bytes, x.bytes + 10);
    b.push_back(static_cast<uint8_t>(word >> 8));
    b.push_back(static_cast<uint8_t>(word));
  }
  Put32(&b, kFinPy);
  Put32(&b, 0);
  // One setting entry follows, so the page stores odd period but no payment date, which the load
  // has to add.
  Put32(&b, 2);
  Put32(&b, kFinSetOddPeriod);
  // Odd period only runs from 0 to 2, so 9 must be discarded and FinaForm's value used in its
  // place.
  Put32(&b, 9);
  // A start page among other pages is dropped.
  Put32(&b, kFinStartPage);
  Put32(&b, 1);
  Put32(&b, 1);
  WriteRaw(b);
  FinHistory h(nullptr);
  LoadFrom(h);
  // Three pages were stored, but the unknown kind and the start page don't survive the load.
  ASSERT_EQ(h.NodeCount(), 1);
  const FinPageData* d = h.Current()->data;
  EXPECT_EQ(h.Current()->kind, kFinCompoundInterest);
  EXPECT_TRUE(d->MatchesTables(FinFieldTable(kFinCompoundInterest), FinSettingTable(kFinCompoundInterest)));
  ASSERT_EQ(d->GetCount(kFinRate), 1);
  EXPECT_TRUE(Same(*d->GetValues(kFinRate), Int(5)));
  EXPECT_EQ(d->GetCount(57), 0);
  EXPECT_EQ(d->GetSetting(kFinSetOddPeriod), 2);   // FinaForm's
  EXPECT_EQ(d->GetSetting(kFinSetPaymentDate), 0);
}
