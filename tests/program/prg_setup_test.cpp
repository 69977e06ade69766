// Setup commands beyond the table: the whole flag array after DefaultSetup,
// and a background picture recorded by SetBG.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command_runner.h"
#include "program/prg_engine_services.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

// These tests run setup commands through the shared row runner, which returns an empty string when
// a program ends with the expected code and leaves the expected variables. Program builds such a
// row from the source text and the code. Anything a row needs beyond its text, such as a stored
// picture or a notification counter, goes in through SetAfterSetup. That hook stays installed
// between rows, so a test that sets one clears it at its end. AllFlags copies the flag array so
// that two states can be compared.
std::vector<uint8_t> AllFlags() {
  std::vector<uint8_t> flags(kStupFlagCount);
  StupGetAllFlags(flags.data());
  return flags;
}

command_examples::Row Program(const std::string& text, const char* code = "106") {
  command_examples::Row row;
  row.program = text;
  row.code = code;
  return row;
}

TEST(PrgSetupCommands, DefaultSetupPutsEveryFlagBack) {
  // A program that touches no setup runs first, so both snapshots are taken after a run of the
  // same runner.
  ASSERT_EQ(command_examples::RunRow(Program("1→a")), "");
  const std::vector<uint8_t> defaults = AllFlags();
  ASSERT_EQ(command_examples::RunRow(Program(
                "SetSci 4\\nSetDegree\\nSetComplex\\nSetDecimal\\nSetCellWidth 4\\nSetSmryTableQD On\\nSetFunc Off\\n"
                "SetGrid On\\nSetAxes Number\\nSetSequence StepDisp\\nSetCoordOff3D\\nSetAxes3D Box\\nSetDrawPlt\\n"
                "SetStatWinAuto Off\\nSetTVariable list2\\nSetLabel3D On\\nDefaultSetup")),
            "");
  EXPECT_EQ(AllFlags(), defaults);
}

void WritePicture() {
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(McsWriteVariable("main", "pic", 77, 8, bytes), kMcsOk);
}

TEST(PrgSetupCommands, SetBGRecordsAPictureAndRefusesOtherTypes) {
  command_examples::SetAfterSetup(WritePicture);
  command_examples::Row row = Program("SetBG pic");
  // Both flags and both halves of StupPict, folder and name, must be recorded.
  row.variables = "flag 19 = 1; flag 20 = 1; system\\StupPict = {\"main\",\"pic\"}";
  EXPECT_EQ(command_examples::RunRow(row), "");
  row = Program("SetBG pic\\nSetBG Off");
  row.variables = "flag 19 = 0";
  EXPECT_EQ(command_examples::RunRow(row), "");
  // The same picture is refused as a table variable with code 8, and flag 8 must stay 0.
  row = Program("SetTVariable pic", "8");
  row.variables = "flag 8 = 0";
  EXPECT_EQ(command_examples::RunRow(row), "");
  command_examples::SetAfterSetup(nullptr);
}

int gNotified = 0;
void CountNotice(int /*flag*/) { ++gNotified; }
void InstallCounter() {
  // Zeroing here, in the hook, gives each row a fresh count; otherwise the first three rows would
  // make SetGrid look as if it notified.
  gNotified = 0;
  PrgSetAppNotifyEditors(CountNotice);
}

// The graph applications hear of the coordinate and derivative displays and
// of DefaultSetup; other set-up changes are read when needed.
TEST(PrgSetupCommands, DisplayChangesAndDefaultSetupTellTheGraphApplications) {
  command_examples::SetAfterSetup(InstallCounter);
  const struct {
    const char* program;
    bool told;
  } cases[] = {
      {"SetDeriv On", true}, {"Set\\xEC\\x78disp Off", true}, {"DefaultSetup", true},
      {"SetGrid On", false}, {"SetFix 2", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_examples::RunRow(Program(c.program)), "") << c.program;
    EXPECT_EQ(gNotified > 0, c.told) << c.program;
  }
  command_examples::SetAfterSetup(nullptr);
  PrgSetAppNotifyEditors(nullptr);
}

}}  // namespace
