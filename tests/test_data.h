#pragma once

// The folder of a test program's data files (its source folder's data/), set
// by the build for each program.
extern const char kTlxTestData[];
#define TLX_TEST_DATA kTlxTestData
