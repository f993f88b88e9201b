/*
 * Checks that NumberText writes 2.5 as "2.5".
 */
#include <gtest/gtest.h>
#include "core/text.h"
using namespace kavrell;
TEST(Text, Placeholder) { EXPECT_EQ(NumberText(2.5), "2.5"); }
