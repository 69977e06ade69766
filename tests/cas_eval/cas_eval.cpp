// Reads example rows (setup, input, the rest ignored; tab-separated, escapes
// as in the example tables) from standard input and prints the result of each
// in UTF-8, one line per row. A line without a tab is an input in the default
// set-up. Used by tools/casdiff to compare the engine with another system.
#include <iostream>
#include <set>
#include <string>

#include "example_runner.h"

int main() {
  std::ios::sync_with_stdio(false);
  const std::set<std::string> none;
  for (std::string line; std::getline(std::cin, line);) {
    examples::Row row;
    row.entry = "text";
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      row.input = line;
    } else {
      row.setup = line.substr(0, tab);
      const size_t next = line.find('\t', tab + 1);
      row.input = line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
    }
    const examples::Outcome outcome = examples::RunRow(row, none);
    std::cout << examples::ToUtf8(outcome.result) << '\n' << std::flush;
  }
  return 0;
}
