// The case tables of tools/stat_reference.py: one case per line, its kind, then fields of
// words separated by "|".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stat_cases {

using Field = std::vector<std::string>;

// The words stay text, so that each test chooses between a decimal number and a double.
struct Case {
  std::string kind;
  std::vector<Field> fields;
  int line;
};

// "chitest 2 2 | 5 6 7 8" gives the kind chitest and the fields {2, 2} and {5, 6, 7, 8}.
inline std::vector<Case> ReadCases(const std::string& name) {
  std::ifstream in(std::filesystem::path(TLX_TEST_DATA).parent_path().parent_path() / "data" / name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    Case c;
    c.line = number;
    words >> c.kind;
    c.fields.emplace_back();
    for (std::string word; words >> word;) {
      if (word == "|") {
        c.fields.emplace_back();
      } else {
        c.fields.back().push_back(word);
      }
    }
    // Blank lines yield no case but are counted, so line matches the file.
    if (!c.kind.empty()) cases.push_back(c);
  }
  return cases;
}

// Throws if the word does not start with a number.
inline double V(const std::string& word) { return std::stod(word); }

}  // namespace stat_cases
