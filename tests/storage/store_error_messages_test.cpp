// Error code to message number tables.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/store_error_messages.h"

namespace { inline namespace TLX_UNITY_ID {

// Each row pairs a store code with its expected message number. Several codes can share a message,
// as 16, 27, 83 and 95 share 353, and 0 maps to 0, so success selects no message.
TEST(ErrorMessages, StoreCodes) {
  const int rows[][2] = {{0, 0},     {16, 353},  {27, 353},  {83, 353},  {95, 353},  {35, 361},  {38, 399},
                         {39, 398},  {48, 387},  {49, 388},  {50, 357},  {51, 366},  {52, 386},  {59, 381},
                         {60, 382},  {66, 358},  {67, 420},  {68, 104},  {72, 121},  {74, 400},  {96, 32},
                         {98, 8},    {99, 16},   {109, 423}, {112, 425}, {114, 470}, {115, 415}, {15, 415},
                         {28, 415},  {-1, 415}};
  for (const auto& row : rows) EXPECT_EQ(StoreErrorMessageId(row[0]), row[1]) << row[0];
}

TEST(ErrorMessages, ImageCodes) {
  // The image codes have their own table. Code 48 gives 387 in the store table but the general 415
  // here, so the two lookups are not interchangeable.
  const int rows[][2] = {{-39, 358}, {-13, 358}, {-4, 353}, {-35, 386}, {-34, 366}, {-1, 370},
                         {-30, 357}, {-2, 399},  {-20, 399}, {-27, 415}, {-100, 415}, {48, 387}};
  for (const auto& row : rows) EXPECT_EQ(ImageErrorMessageId(row[0]), row[1]) << row[0];
}

TEST(ErrorMessages, TextsComeFromTheMessageTable) {
  // Checks both steps at once: 48 becomes message 387, whose text is expected here.
  EXPECT_STREQ(StoreErrorText(48), "Undefined Variable");
  EXPECT_STREQ(ImageErrorText(-34), "Invalid Data Type");
  EXPECT_STREQ(StoreErrorText(0), "");
}

}}  // namespace
