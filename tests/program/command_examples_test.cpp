// Runs the program command table, tests/program/command_examples.tsv.
//
// Format (UTF-8, tab-separated, "#" starts a comment line, the first line
// names the columns fixtures, program, code, variables, output; the last two
// may be left out):
// - escapes in every text are the engine tables' (\\ \t \n \; \xHH; the
//   store arrow → and the other UTF-8 signs become handheld characters); \n
//   in a program is a line end as the program editor writes it;
// - fixtures: items separated by ";": "var name = text" stores the value of
//   text into name (of "main", through a program, so lists become lists);
//   any other item is an engine table set-up item (Real, Decimal, "flag n = v",
//   "program name(params) = source" ...), applied first; "patch a = b"
//   replaces the first bytes a of the converted program by b (as many), for
//   run forms the converter would refuse but files and the link may bring;
// - program: the source of program "prog" of "main", converted and run from
//   the default set-up under a statement budget (the break request is raised
//   after that many statements, so a looping program ends with 1);
// - code: what the run answers (106 completed, 0 with a value, else the
//   code), or "convert n" when the conversion refuses the text;
// - variables: items "key = printed value" separated by ";": a variable
//   ("name" of "main" or "folder\name"; "<none>" when it does not exist),
//   "flag n" (a set-up flag), "fin n" (a financial format setting),
//   "decimal" (the engine's Decimal flag), "statcalc" ("STATCALC" of
//   "system" as its kind and second value, "100, 0x102");
// - output: the output window's lines, separated by ";".
// After every row no "prg_k*", "stmp" or other new variable may remain in
// "@APLWORK", and the main memory check finds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_runner.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

fs::path CommandTable() { return fs::path(TLX_TEST_DATA).parent_path() / "command_examples.tsv"; }

std::vector<command_examples::Row> CommandRows() {
  std::string error;
  std::vector<command_examples::Row> rows = command_examples::ReadTable(CommandTable().string(), &error);
  if (!error.empty()) {
    command_examples::Row broken;
    broken.file = "command_examples.tsv";
    broken.program = "\x01" + error;
    return {broken};
  }
  return rows;
}

class CommandExample : public ::testing::TestWithParam<command_examples::Row> {};

TEST_P(CommandExample, Row) {
  const command_examples::Row& row = GetParam();
  ASSERT_FALSE(!row.program.empty() && row.program[0] == '\x01') << row.program.substr(1);
  const std::string differences = command_examples::RunRow(row);
  EXPECT_TRUE(differences.empty()) << row.file << ":" << row.line << ":\n" << differences;
}

std::string CommandRowName(const ::testing::TestParamInfo<command_examples::Row>& info) {
  return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandExample, ::testing::ValuesIn(CommandRows()), CommandRowName);

// --- The runner itself ---

TEST(CommandRunner, ALoopingProgramEndsWithBreakAtTheBudget) {
  command_examples::Row row;
  row.program = "0→n\\nWhile 1\\nn+1→n\\nWhileEnd";
  row.code = "1";
  EXPECT_EQ(command_examples::RunRow(row), "");
  row.code = "106";
  EXPECT_NE(command_examples::RunRow(row), "");
}

TEST(CommandRunner, FixturesStoreListsAndComparisonsCatchADifference) {
  command_examples::Row row;
  row.fixtures = "var L1 = {1,2,3}; flag 0 = 1";
  row.program = "dim(L1)→n";
  row.code = "106";
  row.variables = "n = 3; flag 0 = 1; L1 = {1,2,3}; q = <none>";
  EXPECT_EQ(command_examples::RunRow(row), "");
  row.variables = "n = 4";
  EXPECT_NE(command_examples::RunRow(row).find("expected 4"), std::string::npos);
  row.variables = "";
  row.output = "a line";
  EXPECT_NE(command_examples::RunRow(row), "");
}

TEST(CommandRunner, AVariableLeftInTheWorkFolderIsReported) {
  command_examples::Row row;
  row.program = "1→a";
  row.code = "106";
  ASSERT_EQ(command_examples::RunRow(row), "");  // a fresh store
  ASSERT_EQ(McsWriteVariable("@APLWORK", "keep", 5, 4, "abc"), kMcsOk);
  const std::vector<std::string> before = command_examples::AplworkNames();
  EXPECT_TRUE(command_examples::Leftovers(before).empty());
  ASSERT_EQ(McsWriteVariable("@APLWORK", "prg_k1", 5, 4, "abc"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("@APLWORK", "stray", 5, 4, "abc"), kMcsOk);
  EXPECT_EQ(command_examples::Leftovers(before), (std::vector<std::string>{"prg_k1", "stray"}));
  McsDeleteVariable("@APLWORK", "prg_k1");
  McsDeleteVariable("@APLWORK", "stray");
  McsDeleteVariable("@APLWORK", "keep");
}

}}  // namespace
