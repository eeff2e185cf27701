// graphics_window.cpp - the shared window of the renderer's pixel tests.
#include "graphics_window.h"

#include "raylib_tools.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace gfx {
namespace {

// Opens the window once for the whole test binary and closes it at the end.
class WindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override
    {
        SetVirtualClock(true);
        InitWindow(kWindowWidth, kWindowHeight, "graphics test");
    }
    void TearDown() override { CloseWindow(); }
};
// Registering at static initialization lets gtest run SetUp before the first test and TearDown
// after the last, so every test in the binary shares one window; gtest takes ownership of the
// environment, and the pointer is kept only to make the call.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

void CopyFrame(const unsigned char *rgba, int width, int height, void *user)
{
    // user is the Rgba handed to SetFrameReadback; the hook copies width × height × 4 bytes, which
    // is 24 576 for the 96 × 64 window.
    auto *out = static_cast<test::Rgba *>(user);
    out->width = width;
    out->height = height;
    out->pixels.assign(rgba, rgba + size_t(width) * height * 4);
}

} // namespace

test::Rgba RenderFrame(const std::function<void()> &draw)
{
    test::Rgba frame;
    SetFrameReadback(CopyFrame, &frame);
    BeginDrawing();
    draw();
    EndDrawing();
    // Unhooking here matters: frame is a local, and a later EndDrawing would otherwise copy into
    // storage that is gone.
    SetFrameReadback(nullptr, nullptr);
    return frame;
}

test::Rgba ReadRenderTextureStored(RenderTexture2D target)
{
    test::Rgba image;
    image.width = target.texture.width;
    image.height = target.texture.height;
    // Widened to size_t before multiplying, so the byte count is not computed in int.
    image.pixels.resize(size_t(image.width) * image.height * 4);
    rl::FinishRenderTexture(target.id); // what the layer still holds back is drawn first
    ReadFramebuffer(target.id, 0, 0, image.width, image.height, image.pixels.data());
    return image;
}

void ReadFramebuffer(unsigned int framebuffer, int x, int y, int w, int h, unsigned char *rgba)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Rows are packed with no padding, matching the contiguous rgba buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

test::Rgba ReadRenderTexture(RenderTexture2D target)
{
    // Drawing runs y down into a GL framebuffer whose rows run bottom-up.
    test::Rgba stored = ReadRenderTextureStored(target);
    test::Rgba image = stored;
    const size_t stride = size_t(stored.width) * 4;
    // Row y takes stored row height - 1 - y: with height 64, row 0 comes from row 63.
    for (int y = 0; y < stored.height; y++)
        std::memcpy(&image.pixels[y * stride], &stored.pixels[(stored.height - 1 - y) * stride],
                    stride);
    return image;
}

Texture2D MakeTexture(int width, int height, const std::vector<Color> &pixels)
{
    Image image = GenImageColor(width, height, BLANK);
    // Copies pixels.size() colours, so pixels should hold width × height of them.
    std::memcpy(image.data, pixels.data(), pixels.size() * sizeof(Color));
    Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

RenderStats StatsOfFrame(const std::function<void()> &draw)
{
    RenderStats before{}, after{};
    BeginDrawing();
    before = GetRenderStats();
    draw();
    EndDrawing();
    // after is read once EndDrawing has run, so the differences include the work EndDrawing itself
    // does.
    after = GetRenderStats();
    return RenderStats{after.frames - before.frames, after.drawCalls - before.drawCalls,
                       after.uploadedBytes - before.uploadedBytes,
                       after.stateChanges - before.stateChanges,
                       after.uniformUpdates - before.uniformUpdates};
}

std::string CaptureLog(const std::function<void()> &fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace gfx
