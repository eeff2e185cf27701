// foreground.cpp - the ten wave bars and the colour-cycling scroller, drawn straight
// into the window over the canvas.
#include <cmath>

#include "intro.h"

// 409 characters: a run-in of spaces that starts the first letter just outside the
// window, the invitation, the address, and the greetings.
const char scrollText[] =
    "                      "
    "KOB COMMUNITY CHALLENGE INVITATION 2021. WE INVITE YOU TO JOIN US AT "
    "WWW.KOBCOMMUNITY.EXAMPLE"
    ". COMPOS TO BE HELD EVERY FEW MONTHS. ALL LANGUAGES - LIBS - PLATFORMS ALLOWED. "
    "GREETS TO THE FOLLOWING FROODS...."
    "  "
    "ZORBLAX    QWIMBY    FRONK7    DUSTMOTE    PIXWIG    VORTELL    GLIMRA    KRUNDLE    "
    "OBLEX    TWIZ9    MURKLE    SNAPDRO    YELKO    BRIXT    HUMWAX     QUILLO     ZEPH3     "
    "NUBB";

// Ten 2-pixel bars on one sine wave, 20 degrees apart, each fainter than the last.
void DrawWaveBars(void)
{
    for (int j = 0; j < 10; j++) {
        Color color = Fade(CANVAS_FILL_COLOR, (float)(1.0 - j * 0.07));
        int y = (int)(440.0 + 30.0 * sin(((double)(20 * j) + sceneClock) * DEG_TO_RAD));
        DrawRectangle(0, y, ScreenWidth, 2, color);
    }
}

// The text at twice the font's size, moving left 4 pixels a frame.
void DrawScroller(void)
{
    Color color = ColorFromHSV(scrollHue, 1.0f, 1.0f);
    Vector2 position = {(float)(-scrollOffset), 425.0f};
    DrawTextEx(bubbleFont, scrollText, position, (float)(2 * bubbleFont.baseSize), 1.0f, color);
}
