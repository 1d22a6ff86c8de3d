#include <gtest/gtest.h>
#include "lang/core/il.h"
#include "lang/core/reader.h"
TEST(reader, smoke) { ilInitLisp(); EXPECT_EQ(ilPrintToString(iliReadString("x = 1 + 2 * 3\n", 0, 1)), "((setq x (plus 1 (times 2 3))))"); }
