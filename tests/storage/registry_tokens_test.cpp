// Cross-checks the system-variable tokens written into the registry against the command token table.
#include <gtest/gtest.h>

#include <cstdint>

#include "numtext/tokens.h"

namespace { inline namespace TLX_UNITY_ID {

TEST(RegistryTokens, CodesMatchTheCommandTableNames) {
  struct Row {
    const char* name;
    uint16_t token;
  };
  // Every code the registry's lists, clears and the version upgrade name, with
  // the name the command table gives it.
  const Row rows[] = {
      {"xmin3D", 0xE410},          {"angle\xED\x7B", 0xE419},  // angleφ
      {"xmin", 0xE41A},            {"t\xED\x6Emax", 0xE422},   // tθmax
      {"t\xED\x6EStep", 0xE423},   {"xfact", 0xE424},
      {"yfact", 0xE425},           {"GconWStart", 0xE426},
      {"GconWEnd", 0xE427},        {"GconHEnd", 0xE42A},
      {"GconHStep", 0xE42B},       {"FStart", 0xE42C},
      {"FEnd", 0xE42D},            {"FStep", 0xE42E},
      {"FResult", 0xE42F},         {"xc", 0xE430},
      {"yc", 0xE431},              {"zc", 0xE432},
      {"rc", 0xE433},              {"\xED\x6E" "c", 0xE434},   // θc
      {"tc", 0xE435},              {"a\xEC\xFE", 0xE436},      // an
      {"a\xEC\xFE\xEC\xFA\xEC\xF1", 0xE437},                   // an+1
      {"c\xEC\xFE\xEC\xFA\xEC\xF2", 0xE442},                   // cn+2
      {"SqStart", 0xE445},         {"SqEnd", 0xE446},
      {"SqResult", 0xE447},        {"nSeq", 0xE448},
      {"a\xEC\xF0", 0xE449},       {"c\xEC\xF2", 0xE451},      // a0, c2
      {"a\xEC\xFEStart", 0xE452},  {"c\xEC\xFEStart", 0xE454},
      {"a\xEC\xFE" "E", 0xE455},   {"c\xEC\xFE" "E", 0xE457},
      {"ConicsEq", 0xE45C},        {"list1", 0xE45D},
      {"list6", 0xE462},           {"residual", 0xE463},
      {"Sres11", 0xE464},          {"Sres92", 0xE475},
      {"nStat", 0xE476},           {"HStart", 0xE494},
      {"HStep", 0xE495},           {"tUpper", 0xE4CC},
      {"Seed", 0xE4CD},            {"randResult", 0xE4CE},
      {"ydot", 0xE4D0},            {"smin3D", 0xE4D7},
      {"smax3D", 0xE4D8},          {"tmin3D", 0xE4D9},
      {"tmax3D", 0xE4DA},          {"s\xED\xE6\xEC\xF2", 0xE4E5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TokenFromText(row.name), row.token) << row.name;
  }
}

}}  // namespace
