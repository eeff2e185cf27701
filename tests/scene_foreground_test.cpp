// The wave bars, the scroller and the scroll text.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "scene_fixture.h"
#include "scene_tables.h"

namespace {

// The ten bars: the ten rectangles between EndShaderMode and DrawTextEx.
std::vector<rec::Call> BarCalls()
{
    int i = 0;
    while (rec::CallAt(i).kind != rec::CALL_END_SHADER_MODE) i++;
    std::vector<rec::Call> bars;
    while (rec::CallAt(++i).kind == rec::CALL_DRAW_RECTANGLE) bars.push_back(rec::CallAt(i));
    return bars;
}

TEST_F(SceneTest, BarsOfFrameOne)
{
    RunFrame();
    std::vector<rec::Call> bars = BarCalls();
    ASSERT_EQ(bars.size(), 10u);
    for (int j = 0; j < 10; j++) {
        SCOPED_TRACE(testing::Message() << "bar " << j);
        EXPECT_EQ(bars[j].x, 0);
        EXPECT_EQ(bars[j].y, tables::kBarRowsFrameOne[j]);
        EXPECT_EQ(bars[j].width, 720);
        EXPECT_EQ(bars[j].height, 2);
        Color want = tables::kCanvasFill;
        want.a = tables::kBars[j].alpha;
        EXPECT_EQ(bars[j].color, want);
    }
}

// Over a whole swing each bar stays within rows 410 to 470.
TEST_F(SceneTest, BarsStayInTheirBand)
{
    int low[10], high[10];
    for (int j = 0; j < 10; j++) low[j] = 1000, high[j] = -1000;
    for (int n = 1; n <= 180; n++) {
        RunFrame();
        std::vector<rec::Call> bars = BarCalls();
        for (int j = 0; j < 10; j++) {
            low[j] = std::min(low[j], bars[j].y);
            high[j] = std::max(high[j], bars[j].y);
        }
    }
    for (int j = 0; j < 10; j++) {
        EXPECT_GE(low[j], 410) << "bar " << j;
        EXPECT_LE(high[j], 470) << "bar " << j;
        EXPECT_GE(high[j] - low[j], 59) << "bar " << j; // it does swing
    }
}

// The scroller: pen at (-scrollOffset, 425), twice the font's base size, spacing 1,
// tinted by the hue; the text is scrollText itself.
TEST_F(SceneTest, ScrollerCall)
{
    struct Case {
        int baseSize;
        int offsetBefore;
        float hueBefore;
        float penX;
        float hue; // the colour's
    };
    const Case cases[] = {
        {16, 0, 0.0f, -4.0f, 0.25f},             // frame 1
        {10, 13996, 359.75f, -14000.0f, 360.0f}, // the default font's size
        {16, 14000, 360.0f, -4.0f, 0.25f},       // after the wrap
        {16, 400, 59.75f, -404.0f, 60.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offsetBefore);
        bubbleFont.baseSize = c.baseSize;
        scrollOffset = c.offsetBefore;
        scrollHue = c.hueBefore;
        RunFrame();
        std::vector<int> text = CallsOf(rec::CALL_DRAW_TEXT_EX);
        ASSERT_EQ(text.size(), 1u);
        const rec::Call &call = rec::CallAt(text[0]);
        EXPECT_EQ(call.id, bubbleFont.texture.id);
        EXPECT_EQ(call.text, scrollText);
        EXPECT_EQ(call.position.x, c.penX);
        EXPECT_EQ(call.position.y, 425.0f);
        EXPECT_EQ(call.fontSize, (float)(2 * c.baseSize));
        EXPECT_EQ(call.spacing, 1.0f);
        EXPECT_EQ(call.color, tables::HueColor(c.hue));
        // Last in the frame, straight after the bars.
        EXPECT_EQ(text[0], rec::CallCount() - 2);
        EXPECT_EQ(rec::CallAt(text[0] - 1).kind, rec::CALL_DRAW_RECTANGLE);
    }
}

TEST_F(SceneTest, ScrollerColourAtTheHueWrap)
{
    scrollHue = 359.75f;
    RunFrame(); // hue 360: red, as at 0
    EXPECT_EQ(rec::CallAt(CallsOf(rec::CALL_DRAW_TEXT_EX)[0]).color, tables::HueColor(0.0f));
    RunFrame(); // hue 0.25, nearly pure red
    EXPECT_EQ(rec::CallAt(CallsOf(rec::CALL_DRAW_TEXT_EX)[0]).color, tables::HueColor(0.25f));
}

// 409 characters: 22 spaces, the sentence, a 24-character address, the 114-character
// piece, 2 spaces, and eighteen handles parted by fourteen 4-space runs and then
// three 5-space runs, with nothing after the last.
TEST(ScrollText, LengthAndComposition)
{
    const std::string text = scrollText;
    ASSERT_EQ(text.size(), 409u);

    for (char ch : text) {
        const bool allowed = ch == ' ' || ch == '-' || ch == '.' || isdigit((unsigned char)ch) ||
                             isupper((unsigned char)ch);
        EXPECT_TRUE(allowed) << "character '" << ch << "'";
    }

    size_t at = 0;
    EXPECT_EQ(text.substr(at, 22), std::string(22, ' '));
    at += 22;
    EXPECT_EQ(text.substr(at, 69),
              "KOB COMMUNITY CHALLENGE INVITATION 2021. WE INVITE YOU TO JOIN US AT ");
    at += 69;
    const std::string address = text.substr(at, 24);
    EXPECT_EQ(address.find(' '), std::string::npos) << address;
    EXPECT_EQ(address.substr(address.size() - 8), ".EXAMPLE") << address;
    at += 24;
    const std::string piece = ". COMPOS TO BE HELD EVERY FEW MONTHS. ALL LANGUAGES - LIBS - "
                              "PLATFORMS ALLOWED. GREETS TO THE FOLLOWING FROODS....";
    ASSERT_EQ(piece.size(), 114u);
    EXPECT_EQ(text.substr(at, 114), piece);
    at += 114;
    EXPECT_EQ(text.substr(at, 2), "  ");
    at += 2;

    int handleChars = 0;
    for (int h = 0; h < 18; h++) {
        SCOPED_TRACE(testing::Message() << "handle " << h + 1);
        size_t end = at;
        while (end < text.size() && text[end] != ' ') end++;
        const std::string handle = text.substr(at, end - at);
        EXPECT_GE(handle.size(), 3u) << handle;
        EXPECT_LE(handle.size(), 9u) << handle;
        for (char ch : handle)
            EXPECT_TRUE(isupper((unsigned char)ch) || isdigit((unsigned char)ch));
        handleChars += int(handle.size());
        at = end;
        if (h == 17) break;
        const size_t run = h < 14 ? 4 : 5;
        EXPECT_EQ(text.substr(at, run), std::string(run, ' '));
        at += run;
        EXPECT_NE(text[at], ' ');
    }
    EXPECT_EQ(handleChars, 107);
    EXPECT_EQ(at, text.size()); // no trailing space
}

} // namespace
