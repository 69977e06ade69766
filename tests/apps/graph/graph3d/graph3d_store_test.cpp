// Tests of the 3D graph function store: names, reading z and parametric slots, deletion.
#include "apps/graph/graph3d/graph3d_store.h"

#include <gtest/gtest.h>

#include "apps/app_data_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using Graph3DStoreTest = AppDataTest;

// Checks how a slot number becomes variable names, how a slot's bodies and attribute are read, and
// how a slot is deleted. A slot can hold a z function, parametric ones, or both at once, so the
// tests plant the variables directly to get mixed, partial and damaged slots. Name() only wraps
// the caller's name buffer in a string.
std::string Name(int slot, int type) {
  char out[kGraph3DNameSize];
  return Graph3DFunctionName(slot, out, type);
}

TEST_F(Graph3DStoreTest, NamesAndDefaultSheetNames) {
  EXPECT_EQ(Name(1, kGraph3DTypeZ), "z1");
  EXPECT_EQ(Name(100, kGraph3DTypeParametric), "Xst100");
  char sheet[kGraph3DNameSize + 1];
  EXPECT_STREQ(Graph3DDefaultSheetName(3, sheet), "Sheet3");
}

TEST_F(Graph3DStoreTest, AZVariableWinsOverParametricOnesOfTheSameNumber) {
  StoreFunction("z7", "x,y", "x*y", kGraph3DTypeZ, 1);
  // The three parametric variables exist beside z7; the null bodies below show that they are
  // passed over.
  for (const char* name : {"Xst7", "Yst7", "Zst7"}) StoreFunction(name, "s,t", "s", kGraph3DTypeParametric, 0);
  const char* bodies[3] = {};
  GraphFuncAttr attr = {};
  ASSERT_EQ(Graph3DReadFunction(7, &bodies[0], &bodies[1], &bodies[2], &attr), 1);
  EXPECT_STREQ(bodies[0], "x*y");
  EXPECT_EQ(bodies[1], nullptr);
  EXPECT_EQ(bodies[2], nullptr);
  uint16_t type = 0;
  std::memcpy(&type, attr.bytes, 2);
  EXPECT_EQ(type, kGraph3DTypeZ);
  EXPECT_EQ(attr.bytes[3], 1);
}

TEST_F(Graph3DStoreTest, AParametricSlotGivesTheBodiesThatExist) {
  StoreFunction("Zst8", "s,t", "s+t", kGraph3DTypeParametric, 1);
  // The pointers start out non-null, so the nulls found afterwards were written by the read.
  const char* bodies[3] = {"x", "x", "x"};
  GraphFuncAttr attr = {};
  ASSERT_EQ(Graph3DReadFunction(8, &bodies[0], &bodies[1], &bodies[2], &attr), 1);
  EXPECT_EQ(bodies[0], nullptr);
  EXPECT_EQ(bodies[1], nullptr);
  EXPECT_STREQ(bodies[2], "s+t");
  EXPECT_EQ(attr.bytes[3], 1);
}

TEST_F(Graph3DStoreTest, AnEmptyOrDamagedSlotClearsOnlyTheSelectedByte) {
  const uint8_t damaged[16] = {0, 0, 0, 0, 0xFF, 0xFF, 0, 0};  // a text size far past the end
  ASSERT_EQ(McsWriteVariable("system", "z9", 72, sizeof damaged, damaged), kMcsOk);
  // Slot 9 holds the damaged record and slot 10 has no variable; both have to give the same
  // result.
  for (int slot : {9, 10}) {
    const char* bodies[3] = {};
    // Nonzero starting bytes show what a failed read touches: 0x33 and 7 stay, while byte 3 goes
    // from 1 to 0.
    GraphFuncAttr attr = {{0x33, 0x0C, 7, 1}};
    EXPECT_EQ(Graph3DReadFunction(slot, &bodies[0], &bodies[1], &bodies[2], &attr), 0) << slot;
    EXPECT_EQ(attr.bytes[0], 0x33);
    EXPECT_EQ(attr.bytes[2], 7);
    EXPECT_EQ(attr.bytes[3], 0);
    EXPECT_EQ(bodies[0], nullptr);
  }
}

TEST_F(Graph3DStoreTest, DeletionRemovesAllFourNames) {
  StoreFunction("z4", "x,y", "1", kGraph3DTypeZ);
  for (const char* name : {"Xst4", "Yst4", "Zst4"}) StoreFunction(name, "s,t", "1", kGraph3DTypeParametric);
  // A neighbour is stored as well, to show that the deletion stays with number 4.
  StoreFunction("z5", "x,y", "1", kGraph3DTypeZ);
  EXPECT_EQ(Graph3DDeleteFunction(4), 0);
  for (const char* name : {"z4", "Xst4", "Yst4", "Zst4"}) EXPECT_FALSE(Exists("system", name)) << name;
  EXPECT_TRUE(Exists("system", "z5"));
  EXPECT_EQ(Graph3DDeleteFunction(4), kMcsErrVarNotFound);  // the last deletion's result
}

}}  // namespace
