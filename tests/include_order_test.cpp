// include_order_test.cpp - the intro's chief header first, then every header of the
// layer that anything outside it may include (raylib.h and the tools interface, with
// the unit headers it brings): the intro's macros (ScreenWidth, ScreenHeight, the
// colours) must not collide with any of their names. Compiling is the test.
#include "intro.h"

#include "raylib.h"
#include "raylib_tools.h"

#include <gtest/gtest.h>

TEST(IncludeOrder, IntroHeaderFirstThenTheLayersHeaders)
{
    EXPECT_EQ(ScreenWidth, 720);
    EXPECT_EQ(ScreenHeight, 480);
}
