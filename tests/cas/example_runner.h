// The engine's example tables: one row is a set-up, a command text, the
// printed result expected and how to compare them. Every tests/cas/*_examples.tsv
// runs through this runner; the format is described in examples_test.cpp.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace examples {

struct Row {
  std::string file;
  int line = 0;
  std::string setup, input, expected, compare, needs, entry;  // needs: the "requires" cell
};

// A row names itself in test listings by its place and its input, not by its bytes.
inline void PrintTo(const Row& row, std::ostream* os) {
  *os << row.file << ':' << row.line << ' ';
  for (size_t i = 0; i < row.input.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(row.input[i]);
    *os << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  if (row.input.size() > 40) *os << "...";
}

// Outcome of one row: skipped with a reason, or run with its result text.
struct Outcome {
  bool skipped = false;
  bool passed = false;
  std::string reason;  // why skipped or why failed
  std::string result;
};

// "\\", "\t", "\n", "\;", "\xHH" and UTF-8 to handheld bytes.
std::string Unescape(const std::string& cell);
// A printed result in UTF-8: the product dot, relation signs, pi, e and the
// imaginary unit by their characters; other bytes above 0x7F as \xHH.
std::string ToUtf8(const std::string& handheld);
// Handheld bytes as hex pairs, for failure messages.
std::string Hex(const std::string& bytes);

// The rows of one table (comment lines and the header left out); a malformed
// line is reported through error.
// A tab-separated table: comment lines start with '#', the first other line
// names the columns, and each row has from minCells to columns.size() cells.
struct TableLine {
  int line = 0;
  std::vector<std::string> cells;
};
std::vector<TableLine> ReadTableLines(const std::string& path, const std::vector<std::string>& columns,
                                      size_t minCells, std::string* error);

std::vector<Row> ReadTable(const std::string& path, std::string* error);
// The lines of the pending list.
std::set<std::string> ReadPending(const std::string& path);

// Called after the default set-up of every row (null: nothing); a test
// installs its stand-ins for handlers not built yet with it.
void SetAfterDefaultSetup(void (*fn)());

// The default set-up and the row's set-up items; false, with the reason in *setupError, when
// an item fails.
bool PrepareRow(const Row& row, std::string* setupError);
// The row's input through its entry after PrepareRow: the printed result or error text. No
// comparison: what the benchmarks time.
std::string RunPreparedRow(const Row& row);
// Both: the result in *result; false when a set-up item fails.
bool RunRowResult(const Row& row, std::string* result, std::string* setupError);
// Runs a row from the default set-up. pending: the Parts and entries not built yet.
Outcome RunRow(const Row& row, const std::set<std::string>& pending);

// Main's token text (as the tables hold it) as the editor writes it: command
// words, the store arrow and the exponent sign as plain text.
std::string EditorText(const std::string& text);

// The comparison of a printed result with the expected text by the row's kinds.
bool Compare(const std::string& kinds, const std::string& result, const std::string& expected,
             const std::string& input, std::string* why);

}  // namespace examples
