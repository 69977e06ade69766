// The sequence store: names, lookup, reset and the formula rewrites.
#include "apps/graph/sequence_store.h"

#include <cstring>
#include <string>
#include <string_view>

#include "apps/graph/graph_settings.h"
#include "numtext/decimal.h"
#include "numtext/mbtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/system_vars.h"

namespace {

constexpr char kSystem[] = "system";
constexpr uint8_t kTextType = 5;
constexpr char kSubN[] = "\xEC\xFE";       // subscript n
constexpr char kSubPlus[] = "\xEC\xFA";    // subscript +
constexpr char kSubZero[] = "\xEC\xF0";    // subscript digits 0, 1, 2
constexpr char kSubOne[] = "\xEC\xF1";
constexpr char kSubTwo[] = "\xEC\xF2";
constexpr char kTimes[] = "\xEE\x92";

bool IsNextForm(int form) { return form == kSeqNextFromZero || form == kSeqNextFromOne; }
bool IsAfterForm(int form) { return form == kSeqAfterFromZero || form == kSeqAfterFromOne; }
// Relies on the form numbers being consecutive from the first recursive form to the explicit one.
bool IsForm(int form) { return form >= kSeqNextFromZero && form <= kSeqExplicit; }
bool IsSequence(int k) { return k >= 1 && k <= 3; }

char Letter(int k) { return static_cast<char>('a' + k - 1); }

// Byte of "Sequence" element k holding the form's selected flag.
int SelectedByte(int form) { return IsNextForm(form) ? 1 : IsAfterForm(form) ? 2 : 3; }

// Calls word(text) for every maximal run of name characters and other(text) for every other
// character, whole two-byte characters included, in text order.
template <typename Word, typename Other>
void ForEachWord(const char* text, Word word, Other other) {
  // The handlers also receive the position just after the piece, which lets them look at the next
  // character. Each round consumes at least one character, and an empty text calls neither
  // handler.
  const char* p = text;
  while (*p != '\0') {
    const char* start = p;
    if (MbIsNameDelimiter(p)) {
      MbNextChar(&p);
      other(std::string_view(start, p - start), p);
      continue;
    }
    while (*p != '\0' && !MbIsNameDelimiter(p)) MbNextChar(&p);
    word(std::string_view(start, p - start), p);
  }
}

}  // namespace

// Writes two bytes and a terminator, or an empty string when k, j or the form does not fit. The
// formula of b in an after-next form is 0x38 + 5 = 0x3D; start value 2 of c is 0x49 + 6 + 1 =
// 0x50. Start-value names ignore the form, so the forms share those values.
char* SeqVarName(char* out, int form, int k, int j) {
  out[0] = '\0';
  if (!IsSequence(k)) return out;
  int second = 0;
  if (j == 0) {
    if (IsNextForm(form)) second = 0x37 + 5 * (k - 1);
    else if (IsAfterForm(form)) second = 0x38 + 5 * (k - 1);
    else if (form == kSeqExplicit) second = 0x55 + (k - 1);
    else return out;
  } else if (j >= 1 && j <= 3) {
    second = 0x49 + 3 * (k - 1) + (j - 1);
  } else {
    return out;
  }
  out[0] = '\xE4';
  out[1] = static_cast<char>(second);
  out[2] = '\0';
  return out;
}

// Start value j is labelled with subscript j - 1, so j 1 of a shows as a with subscript 0. The
// longest label is a letter and three two-byte characters, so out needs room for 8 bytes.
char* SeqDisplayName(char* out, int form, int k, int j) {
  out[0] = '\0';
  if (!IsSequence(k)) return out;
  std::string label(1, Letter(k));
  if (j == 0) {
    if (IsNextForm(form)) label += std::string(kSubN) + kSubPlus + kSubOne;
    else if (IsAfterForm(form)) label += std::string(kSubN) + kSubPlus + kSubTwo;
    else if (form == kSeqExplicit) label += std::string(kSubN) + "E";
    else return out;
  } else if (j >= 1 && j <= 3) {
    label += '\xEC';
    label += static_cast<char>(0xF0 + j - 1);
  } else {
    return out;
  }
  std::strcpy(out, label.c_str());
  return out;
}

int SeqVarLookup(int k, const char** data, uint8_t* selected, int form) {
  *data = nullptr;
  *selected = 0;
  if (!IsForm(form)) return 0;
  char name[kSeqNameSize];
  SeqVarName(name, form, k, 0);
  uint8_t type = 0;
  uint8_t* text = nullptr;
  uint32_t size = 0;
  // The terminator must lie within the stored size because callers read the result as a C string.
  // They get the pointer into the stored variable as returned by the lookup, not a copy made here.
  if (McsFindVariable(kSystem, name, &type, nullptr, &text, &size) != kMcsOk || type != kTextType ||
      std::memchr(text, 0, size) == nullptr) {
    return 0;
  }
  *data = reinterpret_cast<const char*>(text);
  uint8_t element[4] = {};
  uint8_t elementType = 0;
  // A missing list element is no failure: the formula is still returned, with selected left at 0.
  if (McsReadListElement(kSystem, kSequenceList, sizeof element, k, &elementType, element) == kMcsOk) {
    *selected = element[SelectedByte(form)];
  }
  return 1;
}

// Deletes the formula of one form and, if asked, zeroes the three start values. Since those are
// shared between the forms, zeroing them affects the sequence's other forms too.
void SeqResetForm(int k, int form, int zeroStarts) {
  char name[kSeqNameSize];
  if (IsForm(form) && SeqVarName(name, form, k, 0)[0] != '\0') McsDeleteVariable(kSystem, name);
  if (zeroStarts == 0) return;
  DecimalNumber zero;
  BcdSetZero(&zero);
  for (int j = 1; j <= 3; ++j) {
    if (SeqVarName(name, form, k, j)[0] != '\0') McsSetSystemNumber(name, &zero);
  }
}

MbString SeqFormulaToEvalText(const char* formula) {
  std::string out;
  ForEachWord(
      formula,
      [&out](std::string_view word, const char* next) {
        const std::string w(word);
        // The word must be exactly "n", so names that merely contain the letter stay intact. A
        // following "(" gets an explicit product: "n(3)" becomes "nSeq*(3)".
        if (w == "n") {
          out += "nSeq";
          if (*next == '(') out += '*';
          return;
        }
        // A term is a letter a to c with subscript n. What follows selects the ending: nothing
        // gives subscript 0, plus 1 gives subscript 1, plus 2 gives subscript 2, and "E" gives a
        // call with nSeq as its argument. Another ending falls through and is copied as it stands.
        if (w.size() >= 3 && w[0] >= 'a' && w[0] <= 'c' && w.compare(1, 2, kSubN) == 0) {
          const std::string term = w.substr(0, 3);
          const std::string rest = w.substr(3);
          if (rest.empty()) return void(out += term + kSubZero);
          if (rest == std::string(kSubPlus) + kSubOne) return void(out += term + kSubOne);
          if (rest == std::string(kSubPlus) + kSubTwo) return void(out += term + kSubTwo);
          if (rest == "E") return void(out += term + "E" + kSubZero + "(nSeq)");
        }
        out += w;
      },
      [&out](std::string_view other, const char*) { out += other; });
  return MbString(out.c_str());
}

MbString SeqInsertTimesAfterN(const char* text) {
  std::string out;
  ForEachWord(
      text,
      [&out](std::string_view word, const char* next) {
        out += word;
        // Here the text keeps its "n" and gains the two-byte times character, unlike the
        // evaluation text above, which gets nSeq and "*".
        if (word == "n" && *next == '(') out += kTimes;
      },
      [&out](std::string_view other, const char*) { out += other; });
  return MbString(out.c_str());
}
