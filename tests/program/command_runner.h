// The program command examples: each row writes fixture variables, a program
// as the program editor writes it, runs it under a statement budget and
// compares the result code, variables and output-window lines it expects.
// The format is described in command_examples_test.cpp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace command_examples {

struct Row {
  std::string file;
  int line = 0;
  std::string fixtures, program, code, variables, output;
};

inline void PrintTo(const Row& row, std::ostream* os) {
  *os << row.file << ':' << row.line << ' ';
  for (size_t i = 0; i < row.program.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(row.program[i]);
    *os << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  if (row.program.size() > 40) *os << "...";
}

// The rows of one table (comment lines and the header left out); a malformed
// line is reported through error.
std::vector<Row> ReadTable(const std::string& path, std::string* error);

// The statements one row may run before the runner raises the break request.
inline constexpr int kStatementBudget = 5000;

// The output window's lines after a row, in order; tests that build the
// window install a reader here (null: no window, so a row that expects lines fails).
using OutputReader = std::vector<std::string> (*)();
void SetOutputReader(OutputReader reader);
// Called after the default set-up of every row, before the fixtures (null: nothing).
void SetAfterSetup(void (*fn)());

// Runs a row from the default set-up: an empty text when everything held,
// else every difference, one per line.
std::string RunRow(const Row& row);

// The variables of "@APLWORK" that a run left behind: every "prg_k*" or
// "stmp", and any name not in before.
std::vector<std::string> AplworkNames();
std::vector<std::string> Leftovers(const std::vector<std::string>& before);

}  // namespace command_examples
