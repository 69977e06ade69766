// The interpreter's services to the algebra engine: answers without an
// interpreter, the store error mapping and the name split once installed.
#include "program/prg_engine_services.h"

#include <gtest/gtest.h>

#include <string>

#include "cas/core/cas_globals.h"
#include "cas/core/interpreter_hooks.h"

namespace { inline namespace TLX_UNITY_ID {

// Checks what the algebra engine gets from its interpreter hooks before and after
// PrgInstallEngineServices, then the error mapping and the name split by direct calls. The hooks
// are global, so the first test resets the engine at its start and at its end; otherwise the
// answers without an interpreter would depend on which test ran before.
TEST(PrgEngineServicesTest, EngineHooksAnswerAsAMissingInterpreterUntilInstalled) {
  CasResetEngineForTest();
  char folder[9], name[9];
  EXPECT_EQ(CasInterpreterCallFunction("main", "f", nullptr), 43);
  EXPECT_EQ(CasInterpreterMapMcsError(0x30), 4);
  EXPECT_EQ(CasInterpreterParseVarName("a", 1, folder, name), 2);

  PrgInstallEngineServices();
  EXPECT_EQ(CasInterpreterMapMcsError(0x30), 65);
  EXPECT_EQ(CasInterpreterMapMcsError(0x32), 47);
  EXPECT_EQ(CasInterpreterMapMcsError(0x99), 4);
  EXPECT_EQ(CasInterpreterCallFunction("main", "f", nullptr), 4);  // nothing to run it with
  CasResetEngineForTest();
}

TEST(PrgEngineServicesTest, StoreErrorsMapByTheTable) {
  const struct {
    int store, result;
  } kRows[] = {{0x00, 0}, {0x30, 65}, {0x33, 32}, {0x3F, 35}, {0x40, 111}, {0x41, 38}, {0x43, 91}, {0x44, 104},
               {0x45, 59}, {0x46, 35}, {0x48, 67}, {0x49, 47}, {0x60, 32}, {0x62, 8}, {0x63, 16}, {0x70, 6},
               {0x31, 4}, {-1, 4}, {0x1FF, 4}};
  // Codes without an entry give 4, and so do -1 and 0x1FF, which lie outside one byte and must not
  // be used to index a table.
  for (const auto& row : kRows) EXPECT_EQ(PrgMapMcsError(row.store), row.result) << row.store;
}

TEST(PrgEngineServicesTest, NamesSplitAtTheFirstBackslash) {
  const struct {
    const char* text;
    int code;
    const char* folder;
    const char* name;
  } kCases[] = {
      {"abc", 0, "", "abc"},          {"main\\f", 0, "main", "f"},   {"abcdefgh\\abcdefgh", 0, "abcdefgh", "abcdefgh"},
      {"abcdefghi\\a", 2, "", ""},     {"a\\abcdefghi", 2, "", ""},   {"\\a", 2, "", ""},
      {"a\\", 2, "", ""},              {"", 2, "", ""},               {"a\\b\\c", 2, "", ""},
  };
  for (const auto& c : kCases) {
    // Both start as "x", so for "abc" the check proves that the empty folder was really written.
    // Nine bytes hold the longest part, 8 characters, and its end.
    char folder[9] = "x", name[9] = "x";
    const int code = PrgParseVarName(c.text, static_cast<int>(std::string(c.text).size()), folder, name);
    EXPECT_EQ(code, c.code) << c.text;
    // After a refusal the two buffers are not looked at.
    if (code == 0) {
      EXPECT_STREQ(folder, c.folder) << c.text;
      EXPECT_STREQ(name, c.name) << c.text;
    }
  }
}

}}  // namespace
