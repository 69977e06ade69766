// Tests of the graph function store: names, relations, slot lookup, damaged records, deletion.
#include "apps/graph/graph_functions.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using GraphFunctionsTest = AppDataTest;

// The returned text is copied into the string before the local buffer goes out of scope, so the
// result can be kept and compared.
std::string Name(int type, int slot) {
  char out[kGraphFuncNameSize];
  return GraphFuncName(out, type, slot);
}

TEST_F(GraphFunctionsTest, NamesAndRelationsFollowTheTypeTable) {
  struct Case {
    int type;
    int slot;
    const char* name;
    const char* relation;
  };
  // The relation depends on the type alone, the number on the slot: 3129 with slot 3 gives "y3"
  // and "<". Slot 0 adds no number, so 3124 gives plain "xt". Types 3135 and 0 are not in the
  // table and give an empty name and an empty relation. The literal "\xED\xB9" "5" is split
  // because a hex escape would otherwise take the 5 as a further digit.
  const Case cases[] = {
      {3123, 1, "y1", "="},         {3124, 20, "xt20", "="},         {3125, 100, "r100", "="},
      {3126, 7, "x7", "="},         {3127, 2, "y2", ">"},            {3128, 2, "x2", ">"},
      {3129, 3, "y3", "<"},         {3130, 3, "x3", "<"},            {3131, 4, "y4", "\xEE\x13"},
      {3132, 4, "x4", "\xEE\x13"},  {3133, 5, "y5", "\xEE\x12"},     {3134, 5, "x5", "\xEE\x12"},
      {3199, 5, "\xED\xB9" "5", "\xEE\x83"}, {3124, 0, "xt", "="},   {3135, 1, "", ""},
      {0, 1, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(c.type, c.slot), c.name) << c.type;
    // The buffer starts with "f" to show that the relation is added behind existing text. For a
    // type outside the table it has to stay "f".
    char text[16] = "f";
    EXPECT_EQ(std::string(GraphFuncAppendRelation(text, c.type)), std::string("f") + c.relation) << c.type;
  }
}

TEST_F(GraphFunctionsTest, LookupReportsTheFirstMainNameWithItsBodyAndAttribute) {
  // Two main names share slot 3 with different bodies and types, so the answers below show which
  // of them was taken.
  StoreFunction("y3", "x", "x+1", 3129);
  StoreFunction("x3", "y", "y*2", 3126);
  const char* body = nullptr;
  const char* ytBody = nullptr;
  GraphFuncAttr attr = {};
  ASSERT_EQ(GraphFuncLookup(3, &body, &ytBody, &attr), 1);
  const uint8_t* data = nullptr;
  ASSERT_EQ(McsFindVariable("system", "y3", nullptr, nullptr, const_cast<uint8_t**>(&data)), kMcsOk);
  // The body is a pointer into the stored variable, not a copy. The header takes 16 bytes and the
  // parameter "x" with its zero takes 2, so the body starts at offset 18.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(body), data + 17 + 1);
  EXPECT_STREQ(body, "x+1");
  EXPECT_EQ(ytBody, nullptr);
  uint16_t type = 0;
  // The first two attribute bytes hold the type, copied out because a byte array need not be
  // aligned for a 16-bit read.
  std::memcpy(&type, attr.bytes, 2);
  EXPECT_EQ(type, 3129);
  EXPECT_EQ(attr.bytes[3], 1);
}

TEST_F(GraphFunctionsTest, AParametricSlotGivesBothBodiesAndTheYtAttribute) {
  // The last argument differs between the pair, 0 for xt9 and 1 for yt9, so the attribute byte 3
  // checked below tells whose attribute was returned.
  StoreFunction("xt9", "t", "cos(t)", 3124, 0);
  StoreFunction("yt9", "t", "sin(t)", 3124, 1);
  const char* body = nullptr;
  const char* ytBody = nullptr;
  GraphFuncAttr attr = {};
  ASSERT_EQ(GraphFuncLookup(9, &body, &ytBody, &attr), 1);
  EXPECT_STREQ(body, "cos(t)");
  EXPECT_STREQ(ytBody, "sin(t)");
  EXPECT_EQ(attr.bytes[3], 1);
  ASSERT_EQ(McsDeleteVariable("system", "xt9"), kMcsOk);
  ASSERT_EQ(GraphFuncLookup(9, &body, &ytBody, &attr), 1);  // only yt left: still found
  // The earlier call left "cos(t)" here. The lookup has to reset the pointer, because the variable
  // it pointed into is deleted.
  EXPECT_EQ(body, nullptr);
  EXPECT_STREQ(ytBody, "sin(t)");
}

TEST_F(GraphFunctionsTest, AnEmptySlotAnswersZeroWithNullBodiesAndZeroAttribute) {
  // The outputs start with stale values to show that the lookup overwrites them even when it finds
  // nothing.
  const char* body = "stale";
  const char* ytBody = "stale";
  GraphFuncAttr attr = {{9, 9, 9, 9}};
  EXPECT_EQ(GraphFuncLookup(4, &body, &ytBody, &attr), 0);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(ytBody, nullptr);
  EXPECT_EQ(attr.bytes[0] | attr.bytes[1] | attr.bytes[2] | attr.bytes[3], 0);
}

TEST_F(GraphFunctionsTest, ARecordWithoutTerminatorsInsideTheVariableIsAnEmptySlot) {
  // Each damaged record is the only function of slot 6.
  std::vector<std::vector<uint8_t>> damaged;
  std::vector<uint8_t> record = FunctionRecord("x", "x^2", 3123);
  std::vector<uint8_t> huge = record;
  // Bytes 4 to 7 hold the text size. Set to the size of the whole record, it leaves no room for
  // the header in front of the text.
  const uint32_t tooBig = static_cast<uint32_t>(record.size());  // text size past the end
  std::memcpy(&huge[4], &tooBig, 4);
  damaged.push_back(huge);
  // These 20 bytes are a 16-byte header and four text bytes. The text size of 4 is right, so only
  // the missing zeros can make the lookup refuse the record.
  std::vector<uint8_t> unterminated(20, 'x');  // header, then text without any zero
  const uint32_t four = 4;
  std::memset(unterminated.data(), 0, 16);
  std::memcpy(&unterminated[4], &four, 4);
  damaged.push_back(unterminated);
  std::vector<uint8_t> bodyOpen = unterminated;  // parameter ends, body does not
  // The text becomes "x", zero, "xx": the parameter ends at offset 17 and the body starts at 18,
  // but it runs into the end of the variable.
  bodyOpen[17] = 0;
  damaged.push_back(bodyOpen);
  damaged.push_back(std::vector<uint8_t>(12, 0));  // shorter than the header
  for (const std::vector<uint8_t>& bytes : damaged) {
    // The result is ignored because the first round has no y6 to delete.
    McsDeleteVariable("system", "y6");
    ASSERT_EQ(McsWriteVariable("system", "y6", 72, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);
    const char* body = nullptr;
    const char* ytBody = nullptr;
    GraphFuncAttr attr = {};
    EXPECT_EQ(GraphFuncLookup(6, &body, &ytBody, &attr), 0) << bytes.size();
    EXPECT_EQ(body, nullptr);
  }
}

TEST_F(GraphFunctionsTest, EachDeletionListRemovesItsNames) {
  // Fills slot 2 with six names, and slot 3 with one neighbour that must survive each deletion.
  auto fill = [] {
    StoreFunction("y2", "x", "1", 3123);
    StoreFunction("x2", "y", "1", 3126);
    StoreFunction("r2", "\xED\x6E", "1", 3125);
    StoreFunction("\xED\xB9" "2", "x", "1", 3199);
    StoreFunction("xt2", "t", "1", 3124);
    StoreFunction("yt2", "t", "1", 3124);
    StoreFunction("y3", "x", "1", 3123);
  };
  struct Case {
    void (*remove)(int);
    bool xtLeft;
    bool ytLeft;
  };
  // The four main names go in each case; only the parametric pair differs. For example,
  // GraphFuncDeleteForMain removes xt2 and leaves yt2, and GraphFuncDeleteForYt does the reverse.
  const Case cases[] = {{GraphFuncDeleteMain, true, true},
                        {GraphFuncDeleteSlot, false, false},
                        {GraphFuncDeleteForMain, false, true},
                        {GraphFuncDeleteForYt, true, false}};
  for (const Case& c : cases) {
    // The names are stored again in each round, since the round before has deleted some of them.
    fill();
    c.remove(2);
    for (const char* name : {"y2", "x2", "r2", "\xED\xB9" "2"}) EXPECT_FALSE(Exists("system", name)) << name;
    EXPECT_EQ(Exists("system", "xt2"), c.xtLeft);
    EXPECT_EQ(Exists("system", "yt2"), c.ytLeft);
    EXPECT_TRUE(Exists("system", "y3"));
  }
  GraphFuncDeleteSlot(50);  // an empty slot: nothing to report
}

}}  // namespace
