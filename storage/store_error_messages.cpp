// Error code to message number tables of the stores and the stream files.
#include "storage/store_error_messages.h"

#include <iterator>

#include "storage/messages.h"

namespace {

// Turns error codes into message numbers through two tables, one for store codes and one for
// negative image codes, and then into text. The text functions build on the number functions, so a
// code without a row ends as the text of message 415. The damaged-variable texts are put together
// directly, without the tables.
struct CodeMessage {
  int16_t code;
  int16_t message;
};

constexpr int kExceptionError = 415;

// Main-memory store and stream codes (ranges written out).
constexpr CodeMessage kStoreMessages[] = {
    {0, 0},
    {16, 353}, {17, 353}, {18, 353}, {19, 353}, {20, 353}, {21, 353}, {22, 353}, {23, 353},
    {24, 353}, {25, 353}, {26, 353}, {27, 353}, {80, 353}, {81, 353}, {82, 353}, {83, 353},
    {95, 353},
    {35, 361}, {63, 361}, {70, 361}, {79, 361},
    {38, 399}, {65, 399},
    {39, 398},
    {48, 387},
    {49, 388},
    {50, 357}, {53, 357}, {71, 357},
    {51, 366},
    {52, 386}, {73, 386},
    {59, 381}, {69, 381},
    {60, 382},
    {61, 383},
    {62, 384},
    {64, 370},
    {66, 358},
    {67, 420},
    {68, 104},
    {72, 121},
    {74, 400},
    {96, 32},
    {98, 8},
    {99, 16},
    {109, 423},
    {110, 422},
    {111, 424},
    {112, 425},
    {114, 470},
};

// Negative codes of the virtual image and its files.
constexpr CodeMessage kImageMessages[] = {
    {-39, 358}, {-13, 358},
    {-38, 353}, {-12, 353}, {-4, 353},
    {-35, 386},
    {-34, 366},
    {-33, 370}, {-26, 370}, {-1, 370},
    {-30, 357}, {-14, 357}, {-11, 357}, {-9, 357}, {-8, 357},
    {-20, 399}, {-19, 399}, {-15, 399}, {-10, 399}, {-7, 399}, {-6, 399}, {-5, 399}, {-3, 399}, {-2, 399},
};

// The first matching row wins, so row order matters only if a code is listed twice. The comparison
// is made in 32 bits, so a code too large for int16_t matches nothing instead of wrapping onto a
// row.
template <size_t N>
int Lookup(const CodeMessage (&table)[N], int32_t code) {
  for (const CodeMessage& row : table) {
    if (row.code == code) return row.message;
  }
  return kExceptionError;
}

const char* TextOf(int message) {
  if (message == 0) return "";  // no error, no message
  const char* text = MsgGetText(message);
  return text ? text : "";
}

}  // namespace

int StoreErrorMessageId(int32_t code) { return Lookup(kStoreMessages, code); }

// Zero has no row in the image table, so it must go to the store table to give 0 and not 415. The
// sign matters: 35 gives 361, -35 gives 386.
int ImageErrorMessageId(int32_t code) {
  return code >= 0 ? StoreErrorMessageId(code) : Lookup(kImageMessages, code);
}

const char* StoreErrorText(int32_t code) { return TextOf(StoreErrorMessageId(code)); }
const char* ImageErrorText(int32_t code) { return TextOf(ImageErrorMessageId(code)); }

std::string McsDamagedVariableText(const std::string& folder, const std::string& name) {
  return "Unable to convert variable " + folder + "\\" + name;
}

std::string McsDamagedListText(const McsDamagedList& damaged) {
  if (damaged.empty()) return {};
  std::string text = "These variables are damaged. They are kept as the file holds them and cannot be used:";
  // The break precedes each path, so the text ends without one.
  for (const McsDamagedVariable& d : damaged) text += "\n" + d.folder + "\\" + d.name;
  return text;
}
