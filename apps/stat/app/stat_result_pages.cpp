// The result pages by calculation kind: one- and two-variable statistics, the regressions with
// their stored coefficients, the tests, intervals and analyses of variance, and the
// distributions. Labels are handheld text.
#include <cstring>
#include <iterator>
#include <string>

#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_result_codes.h"
#include "apps/stat/app/stat_result_page.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Turns a block of calculated values into the rows of a result page. Tables give each kind its
// title and rows, and a row names the position of its value in the block; the methods find the
// entry, call BuildFrame and add the rows in table order. Two pages reach beyond the block:
// one-variable statistics reads the modes from a result variable, and the linear regression writes
// its coefficients back to result variables and records the chosen form in the setup flags.
constexpr int kStupFlagLinearForm = 51;
constexpr int kMaxModeLines = 79;
constexpr uint8_t kTypeNumber = 1;
constexpr uint8_t kTypeList = 10;

// Handheld characters of the labels.
#define XBAR "\xEE\x0C"
#define YBAR "\xEE\x0D"
#define SIGMA_UP "\xEC\x78"
#define SIGMA "\xED\x78"
#define SUB_X "\xED\xE6"
#define SUB_Y "\xED\xE7"
#define SUB_1 "\xEC\xF1"
#define SUB_2 "\xEC\xF2"
#define SUB_3 "\xEC\xF3"
#define SUP_2 "\xED\xF2"
#define SUP_3 "\xED\xF3"
#define SUP_4 "\xED\xF4"
// These characters are kept as separate literals for a reason: a hex escape takes in every hex
// digit that follows, so \x92 with a letter b behind it in one literal would be read as a single,
// different escape.
#define DOT "\xEE\x92"
#define MU "\xED\x72"
#define PHAT "\xEE\x0E"
#define CHI "\xED\x7C"
#define BETA "\xED\x68"
#define RHO "\xED\x77"
#define YHAT "\xED\x5B"
#define NE "\xEE\x11"

// The position is an index into the value block, independent of the row's place on the page.
struct Line {
  const char* label;
  int position;
};

void AddLines(StatResultPage* page, const DecimalNumber* values, const Line* lines, int count, bool first) {
  // Only row 0 can carry first, which makes AddLine empty the columns; the later rows are
  // appended.
  for (int i = 0; i < count; ++i) page->AddValueLine(lines[i].label, values[lines[i].position], first && i == 0, 0);
}

// The subtitles with "**" where the constant e stands, written over before they are shown.
std::string WithConstantE(const char* text) {
  std::string s = text;
  // The mark and the character are both two bytes long, so the text keeps its length and the
  // search can go on right behind the replaced pair.
  for (size_t at = s.find("**"); at != std::string::npos; at = s.find("**", at + 2)) {
    s[at] = '\xEE';
    s[at + 1] = '\x02';
  }
  return s;
}

}  // namespace

// Shows the rows of the table, then the modes. The answer is the code of AddModeLines, which the
// callers keep as the build error; the frame and the earlier rows have been made by then.
int StatResultPage::ShowOneVar(int x, int y, const DecimalNumber* values) {
  static constexpr Line kLines[] = {{XBAR, 1},       {SIGMA_UP "x", 2}, {SIGMA_UP "x" SUP_2, 3}, {SIGMA SUB_X, 4},
                                    {"s" SUB_X, 5},  {"n", 0},          {"minX", 6},             {"Q" SUB_1, 7},
                                    {"Med", 8},      {"Q" SUB_3, 9},    {"maxX", 10}};
  BuildFrame(x, y, MsgGetText(543), nullptr);
  AddLines(this, values, kLines, static_cast<int>(std::size(kLines)), true);
  const int code = AddModeLines("Mode", stat_result::kModes, false, kEqual);
  // The number of modes and their frequency are left out when the mode rows were broken off or
  // could not be read.
  if (code == 0) {
    AddValueLine("ModeN", values[11], false, kEqual);
    AddValueLine("ModeF", values[12], false, kEqual);
  }
  return code;
}

int StatResultPage::AddModeLines(const char* label, uint16_t code, bool first, int relation) {
  uint8_t type = 0;
  // A missing variable is no error: no row is added and the page goes on.
  if (!StaFindResultVar(code, &type)) return 0;
  if (type == kTypeNumber) {
    DecimalNumber value;
    if (!StaReadResultVar(code, &value)) return kStatErrorInvalidDataType;
    AddValueLine(label, value, first, relation);
    return 0;
  }
  if (type != kTypeList) return kStatErrorInvalidDataType;
  // With 79 modes each gets a row; with 80 a single row names ModeStat instead, and no element is
  // read.
  const int n = StaResultListLength(code);
  if (n > kMaxModeLines) {
    AddLine(label, " \xEE\x86 ModeStat", first, kTextOnly);
    return 0;
  }
  DecimalNumber value;
  bool firstLine = first;
  // Elements are counted from 1 here. The first is shown before the loop, so one mode appears even
  // if a break is already pending.
  if (n >= 1 && StaResultListReadReal(code, 1, &value)) {
    AddValueLine(label, value, firstLine, relation);
    firstLine = false;
  }
  // The busy state is ended below only if it was not set on entry, so a caller's own busy state
  // survives this method.
  const bool began = SysBusyFlag() == 0;
  SysBeginBusy();
  int result = 0;
  for (int m = 2; m <= n; ++m) {
    if (SysPendingInterrupt() != 0) {
      // Rows added before the break stay in the columns; the 1 tells the caller that the list is
      // incomplete.
      result = 1;
      break;
    }
    // An unreadable element is skipped, and firstLine stays set until a row has really been added,
    // so the columns are still emptied at the right moment.
    if (!StaResultListReadReal(code, m, &value)) continue;
    AddValueLine(label, value, firstLine, relation);
    firstLine = false;
  }
  if (began) SysEndBusy();
  return result;
}

void StatResultPage::ShowTwoVar(int x, int y, const DecimalNumber* values) {
  // The positions run from 0 to 15, which is why this form needs 16 values. They differ from those
  // of one variable: minX is at 12 here and at 6 there.
  static constexpr Line kLines[] = {
      {XBAR, 1},         {SIGMA_UP "x", 2},  {SIGMA_UP "x" SUP_2, 3}, {SIGMA SUB_X, 4},   {"s" SUB_X, 5},
      {"n", 0},          {YBAR, 6},          {SIGMA_UP "y", 7},       {SIGMA_UP "y" SUP_2, 8},
      {SIGMA SUB_Y, 9},  {"s" SUB_Y, 10},    {SIGMA_UP "xy", 11},     {"minX", 12},       {"maxX", 13},
      {"minY", 14},      {"maxY", 15}};
  BuildFrame(x, y, MsgGetText(544), nullptr);
  AddLines(this, values, kLines, static_cast<int>(std::size(kLines)), true);
}

void StatResultPage::ShowRegression(int x, int y, const DecimalNumber* values, int kind) {
  struct Page {
    int kind;
    int title;
    const char* subtitle;
    Line lines[8];
    int count;
  };
  // The regressions share one layout: coefficients from position 0, r at 5, its square at 6 and
  // MSe at 7. Kinds 3 and 14 read the same values and differ only in which of positions 0 and 1 is
  // called a.
  static constexpr Page kPages[] = {
      {3, 545, nullptr, {{"a", 0}, {"b", 1}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {14, 545, nullptr, {{"a", 1}, {"b", 0}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {4, 546, "y=a" DOT "x+b", {{"a", 0}, {"b", 1}}, 2},
      {5, 547, "y=a" DOT "x" SUP_2 "+b" DOT "x+c", {{"a", 0}, {"b", 1}, {"c", 2}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {6, 548, "y=a" DOT "x" SUP_3 "+b" DOT "x" SUP_2 "+c" DOT "x+d",
       {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"r" SUP_2, 6}, {"MSe", 7}}, 6},
      {7, 549, "y=a" DOT "x" SUP_4 "+b" DOT "x" SUP_3 "+c" DOT "x" SUP_2 "+d" DOT "x+e",
       {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"r" SUP_2, 6}, {"MSe", 7}}, 7},
      {8, 550, "y=a+b" DOT "ln(x)", {{"a", 0}, {"b", 1}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {9, 551, "y=a" DOT "**^(b" DOT "x)", {{"a", 0}, {"b", 1}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {10, 552, "y=a" DOT "b^x", {{"a", 0}, {"b", 1}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {11, 553, "y=a" DOT "x^b", {{"a", 0}, {"b", 1}, {"r", 5}, {"r" SUP_2, 6}, {"MSe", 7}}, 5},
      {12, 554, "y=a" DOT "sin(b" DOT "x+c)+d", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"MSe", 7}}, 5},
      {13, 555, "y=c/(1+a" DOT "**^(-b" DOT "x))", {{"a", 0}, {"b", 1}, {"c", 2}, {"MSe", 7}}, 4},
  };
  const Page* page = nullptr;
  for (const Page& p : kPages)
    if (p.kind == kind) page = &p;
  // An unknown kind leaves before the shared state or the frame is touched.
  if (!page) return;
  const bool linear = kind == 3 || kind == 14;
  StatAppGlobals& app = StatAppState();
  // BuildFrame reads this kind to decide on the drop-down list, so it is stored first. The values
  // are kept as a pointer, so the block must last as long as the form can be switched; the page's
  // own callers pass shown_.
  if (linear) {
    app.linearFormKind = kind;
    app.linearFormPos[0] = x;
    app.linearFormPos[1] = y;
    app.linearFormValues = values;
  }
  const std::string subtitle = page->subtitle ? WithConstantE(page->subtitle) : std::string();
  BuildFrame(x, y, MsgGetText(page->title), page->subtitle ? subtitle.c_str() : nullptr);
  AddLines(this, values, page->lines, page->count, true);
  if (!linear) return;
  // The coefficients under the names of the form shown.
  const DecimalNumber& a = values[page->lines[0].position];
  const DecimalNumber& b = values[page->lines[1].position];
  // Each old coefficient is deleted before the test, so an error value leaves the variable absent
  // instead of outdated.
  StaDeleteResultVar(stat_result::kCoefA);
  if (BcdClassify(&a) != kDecimalError) StaWriteResultVar(stat_result::kCoefA, a);
  StaDeleteResultVar(stat_result::kCoefB);
  if (BcdClassify(&b) != kDecimalError) StaWriteResultVar(stat_result::kCoefB, b);
  StupSetFlag(kStupFlagLinearForm, kind == 14 ? 1 : 0);
}

namespace {

// kListOnly rows are dropped when the data came from variables, kPooledOnly rows when the
// calculation was not pooled.
enum When : uint8_t { kAlways, kListOnly, kPooledOnly };

// One line of a test or interval page: the value at position, or (text set) the text after the
// relation sign; the first line of a test takes the alternative's sign.
struct TestLine {
  const char* label;
  // Rows with a text or without a label carry -1, which is never used as an index.
  int position;
  When when = kAlways;
  const char* text = nullptr;
};

struct TestPage {
  int kind;
  int title;
  int subtitle;  // 0 none, 1 the data form, 2 the fitted line
  bool alternative;
  TestLine lines[18];
  // This must equal the number of rows filled in. An unfilled row has a null label, and
  // ShowTestPage would print it as the hypotheses of the regression test.
  int count;
};

// Positions belong to the kind's value block, so they skip where a row is missing: kind 111 has
// the layout of 110 without the AB rows and still reads its error terms at 3, 11 and 7. Kind 110
// uses all 18 positions of shown_. The first row of each page is unconditional, as it carries the
// alternative's sign and empties the columns.
constexpr TestPage kTestPages[] = {
    {100, 595, 1, true,
     {{MU, 0}, {"z", 1}, {"prob", 2}, {XBAR, 3}, {"s" SUB_X, 4, kListOnly}, {"n", 5}}, 6},
    {101, 596, 1, true,
     {{MU SUB_1, -1, kAlways, MU SUB_2}, {"z", 0}, {"prob", 1}, {XBAR SUB_1, 2}, {XBAR SUB_2, 3},
      {"s" SUB_X SUB_1, 4, kListOnly}, {"s" SUB_X SUB_2, 5, kListOnly}, {"n" SUB_1, 6}, {"n" SUB_2, 7}}, 9},
    {102, 597, 0, true, {{"Prop", 0}, {"z", 1}, {"prob", 2}, {PHAT, 3}, {"n", 4}}, 5},
    {103, 598, 0, true,
     {{"p" SUB_1, -1, kAlways, "p" SUB_2}, {"z", 0}, {"prob", 1}, {PHAT SUB_1, 2}, {PHAT SUB_2, 3}, {PHAT, 4},
      {"n" SUB_1, 5}, {"n" SUB_2, 6}}, 8},
    {104, 599, 1, true, {{MU, 0}, {"t", 1}, {"prob", 2}, {XBAR, 3}, {"s" SUB_X, 4}, {"n", 5}}, 6},
    {105, 600, 1, true,
     {{MU SUB_1, -1, kAlways, MU SUB_2}, {"t", 0}, {"prob", 1}, {"df", 2}, {XBAR SUB_1, 3}, {XBAR SUB_2, 4},
      {"s" SUB_X SUB_1, 5}, {"s" SUB_X SUB_2, 6}, {"sp" SUB_X, 7, kPooledOnly}, {"n" SUB_1, 8}, {"n" SUB_2, 9}}, 11},
    {106, 601, 2, false,
     {{nullptr, -1}, {"t", 0}, {"prob", 1}, {"df", 2}, {"a", 3}, {"b", 4}, {"s", 5}, {"r", 6}, {"r" SUP_2, 7},
      {"SEb", 8}}, 10},
    {107, 602, 0, false, {{CHI SUP_2, 0}, {"prob", 1}, {"df", 2}}, 3},
    {143, 2238, 0, false, {{CHI SUP_2, 0}, {"prob", 1}, {"df", 2}}, 3},
    {108, 603, 1, true,
     {{SIGMA SUB_1, -1, kAlways, SIGMA SUB_2}, {"F", 0}, {"prob", 1}, {XBAR SUB_1, 2, kListOnly},
      {XBAR SUB_2, 3, kListOnly}, {"s" SUB_X SUB_1, 4}, {"s" SUB_X SUB_2, 5}, {"n" SUB_1, 6}, {"n" SUB_2, 7}}, 9},
    {109, 604, 0, false,
     {{"A df", 0}, {"A MS", 4}, {"A SS", 2}, {"A F", 6}, {"A p", 7}, {"Errdf", 1}, {"ErrMS", 5}, {"ErrSS", 3}}, 8},
    {110, 605, 0, false,
     {{"A df", 0}, {"A MS", 8}, {"A SS", 4}, {"A F", 12}, {"A p", 15}, {"B df", 1}, {"B MS", 9}, {"B SS", 5},
      {"B F", 13}, {"B p", 16}, {"AB df", 2}, {"AB MS", 10}, {"AB SS", 6}, {"AB F", 14}, {"AB p", 17},
      {"Errdf", 3}, {"ErrMS", 11}, {"ErrSS", 7}}, 18},
    {111, 605, 0, false,
     {{"A df", 0}, {"A MS", 8}, {"A SS", 4}, {"A F", 12}, {"A p", 15}, {"B df", 1}, {"B MS", 9}, {"B SS", 5},
      {"B F", 13}, {"B p", 16}, {"Errdf", 3}, {"ErrMS", 11}, {"ErrSS", 7}}, 13},
    {112, 606, 1, false,
     {{"Lower", 0}, {"Upper", 1}, {XBAR, 2}, {"s" SUB_X, 3, kListOnly}, {"n", 4}}, 5},
    {113, 607, 1, false,
     {{"Lower", 0}, {"Upper", 1}, {XBAR SUB_1, 2}, {XBAR SUB_2, 3}, {"s" SUB_X SUB_1, 4, kListOnly},
      {"s" SUB_X SUB_2, 5, kListOnly}, {"n" SUB_1, 6}, {"n" SUB_2, 7}}, 8},
    {114, 608, 0, false, {{"Lower", 0}, {"Upper", 1}, {PHAT, 2}, {"n", 3}}, 4},
    {115, 609, 0, false,
     {{"Lower", 0}, {"Upper", 1}, {PHAT SUB_1, 2}, {PHAT SUB_2, 3}, {"n" SUB_1, 4}, {"n" SUB_2, 5}}, 6},
    {116, 610, 1, false, {{"Lower", 0}, {"Upper", 1}, {XBAR, 2}, {"s" SUB_X, 3}, {"n", 4}}, 5},
    {117, 611, 1, false,
     {{"Lower", 0}, {"Upper", 1}, {"df", 2}, {XBAR SUB_1, 3}, {XBAR SUB_2, 4}, {"s" SUB_X SUB_1, 5},
      {"s" SUB_X SUB_2, 6}, {"sp" SUB_X, 7, kPooledOnly}, {"n" SUB_1, 8}, {"n" SUB_2, 9}}, 10},
};

}  // namespace

// Reads the numbers from shown_ and only the options from params, so ShowParams must have copied
// the values beforehand.
void StatResultPage::ShowTestPage(int x, int y, const StatCalcParams& params) {
  const TestPage* page = nullptr;
  for (const TestPage& p : kTestPages)
    if (p.kind == params.kind) page = &p;
  if (!page) return;
  const bool byVariables = params.ByVariables() != 0;
  const bool pooled = params.Pooled() != 0;
  int alternative = params.Alternative();
  // The values 1 to 3 are those of kNotEqual, kGreater and kLess, so the alternative serves
  // directly as the relation. Anything else becomes 1, which also keeps the indexes into kBeta and
  // kRho within 0 to 2.
  if (alternative < 1 || alternative > 3) alternative = 1;
  if (page->subtitle == 1) {
    BuildFrameWithData(x, y, page->title, byVariables);
  } else {
    BuildFrame(x, y, MsgGetText(page->title), page->subtitle == 2 ? "\xED\x5B=a+b" DOT "x" : nullptr);
  }
  bool first = true;
  for (int i = 0; i < page->count; ++i) {
    const TestLine& line = page->lines[i];
    if (line.when == kListOnly && byVariables) continue;
    if (line.when == kPooledOnly && !pooled) continue;
    // For kind 100 with alternative 2 the first row reads as the mean, a greater sign and the
    // value at position 0; the rows after it take the equals sign.
    const int relation = i == 0 && page->alternative ? alternative : kEqual;
    if (!line.label) {
      // The linear regression t test: the hypotheses by the alternative, without a sign.
      static const char* const kBeta[] = {BETA NE "0 &", BETA ">0 &", BETA "<0 &"};
      static const char* const kRho[] = {RHO NE "0", RHO ">0", RHO "<0"};
      AddLine(kBeta[alternative - 1], kRho[alternative - 1], first, kTextOnly);
    } else if (line.text) {
      // A comparison of two samples has no number here: the second symbol follows the sign, as in
      // the first mean being unequal to the second.
      AddLine(line.label, line.text, first, relation);
    } else {
      AddValueLine(line.label, shown_[line.position], first, relation);
    }
    first = false;
  }
}

void StatResultPage::ShowDistribution(int x, int y, const StatCalcParams& params) {
  struct Page {
    int kind;
    int title;
  };
  static constexpr Page kPages[] = {{118, 612}, {119, 613}, {120, 614}, {121, 615}, {122, 616}, {124, 617},
                                    {125, 618}, {126, 619}, {127, 620}, {128, 621}, {129, 622}, {130, 623},
                                    {131, 624}, {132, 625}, {133, 626}, {140, 2215}, {141, 2216}};
  const Page* page = nullptr;
  for (const Page& p : kPages)
    if (p.kind == params.kind) page = &p;
  // A kind without an entry, such as 123, shows no page.
  if (!page) return;
  BuildFrame(x, y, MsgGetText(page->title), nullptr);
  // Kind 120 yields bounds instead of a probability. The second bound, at position 1, is shown
  // only when ByVariables answers 0.
  if (page->kind == 120) {
    AddValueLine("x" SUB_1 "InvN", shown_[0], true, kEqual);
    if (params.ByVariables() == 0) AddValueLine("x" SUB_2 "InvN", shown_[1], false, kEqual);
    return;
  }
  AddValueLine("prob", shown_[0], true, kEqual);
  // Only kinds 119 and 122 add the two limits, from positions 1 and 2, under names that begin with
  // z or t; the other kinds end after the row at position 0.
  if (page->kind == 119) {
    AddValueLine("zLower", shown_[1], false, kEqual);
    AddValueLine("zUpper", shown_[2], false, kEqual);
  } else if (page->kind == 122) {
    AddValueLine("tLower", shown_[1], false, kEqual);
    AddValueLine("tUpper", shown_[2], false, kEqual);
  }
}

void StatResultPage::ShowInverseDistribution(int x, int y, const StatCalcParams& params, int kind) {
  (void)params;
  // This title stays for kind 139 and for any kind the switch does not name, so unlike the other
  // pages this one is always built.
  int title = 2171;
  switch (kind) {
    case 134: title = 2166; break;
    case 135: title = 2167; break;
    case 136: title = 2168; break;
    case 137: title = 2169; break;
    case 138: title = 2170; break;
    case 142: title = 2217; break;
    default: break;
  }
  BuildFrame(x, y, MsgGetText(title), nullptr);
  AddValueLine("xInv", shown_[0], true, kEqual);
}
