// include_order_test.cpp - the intro's chief header first, then every internal header
// of the layer: the intro's macros (ScreenWidth, ScreenHeight, the colours) must not
// collide with any name of the layer, whatever the order. Compiling is the test.
#include "intro.h"

#include "audio/audio.h"
#include "audio/backend.h"
#include "audio/resample.h"
#include "capture/atomic_file.h"
#include "capture/capture.h"
#include "capture/gif_encoder.h"
#include "common/common.h"
#include "gfx/batch.h"
#include "gfx/gfx.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"
#include "platform/frame_limiter.h"
#include "platform/platform.h"
#include "text/text.h"

#include <gtest/gtest.h>

TEST(IncludeOrder, IntroHeaderFirstThenTheLayersHeaders)
{
    EXPECT_EQ(ScreenWidth, 720);
    EXPECT_EQ(ScreenHeight, 480);
}
