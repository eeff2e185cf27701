// draw_calls.cpp - the drawing calls' geometry: each quad's corners, texture
// coordinates and colour, written straight into the command list
// (command_list.h), and the texels of a render texture that a quad can read, which
// the held pass draws before the quad (held_pass.h).
//
// A quad that lies wholly outside the target is not recorded at all (it could not
// colour a pixel), as long as the program draws vertices where they are put: one
// built with the default vertex shader. Such a quad neither starts a command nor
// counts.
#include <cmath>
#include <utility>

#include "gfx/command_list.h"
#include "gfx/gfx.h"
#include "gfx/gl_state.h"

namespace rl {
namespace {

// true for a quad (corners x, y in pixels) that cannot touch the render target: no
// pixel centre of the viewport lies within its bounding box.
inline bool OutsideTarget(const float x[4], const float y[4])
{
    if (!CurrentProgramKeepsPositions()) return false;
    const float w = float(CurrentTarget().width), h = float(CurrentTarget().height);
    // Plain comparisons, evaluated without branches: this runs for every quad.
    const bool left = (x[0] <= 0.0f) & (x[1] <= 0.0f) & (x[2] <= 0.0f) & (x[3] <= 0.0f);
    const bool right = (x[0] >= w) & (x[1] >= w) & (x[2] >= w) & (x[3] >= w);
    const bool above = (y[0] <= 0.0f) & (y[1] <= 0.0f) & (y[2] <= 0.0f) & (y[3] <= 0.0f);
    const bool below = (y[0] >= h) & (y[1] >= h) & (y[2] >= h) & (y[3] >= h);
    return left | right | above | below;
}

// true for an axis-aligned quad that covers the whole render target.
bool CoversTarget(const float x[4], const float y[4])
{
    const bool aligned = x[0] == x[1] && x[2] == x[3] && y[0] == y[3] && y[1] == y[2];
    const float left = std::fmin(x[0], x[2]), right = std::fmax(x[0], x[2]);
    const float top = std::fmin(y[0], y[1]), bottom = std::fmax(y[0], y[1]);
    return aligned && left <= 0.0f && top <= 0.0f && right >= float(CurrentTarget().width) &&
           bottom >= float(CurrentTarget().height);
}

// Which texels of a render texture (tw × th) a quad can read: corners x, y on the
// target with texture coordinates u (left, right) and v (top, bottom). With a
// program that reads its texture only at the interpolated coordinate and an
// axis-aligned quad, that is the part under the visible pixel centres, one texel
// wider on every side (none when no pixel centre is covered); otherwise the whole
// texture. Nearest sampling with repeat wraps a coordinate that lands on the
// texture's edge, so there the whole span is taken.
TexelRect ReadTexels(const float x[4], const float y[4], float u0, float u1, float v0, float v1,
                     int tw, int th)
{
    TexelRect reach{0, 0, tw, th};
    const bool aligned = x[0] == x[1] && x[2] == x[3] && y[0] == y[3] && y[1] == y[2];
    if (CurrentProgramSamplesAtTexCoord() && CurrentProgramKeepsPositions() && aligned &&
        x[0] != x[2] && y[0] != y[1]) {
        // Pixel centres inside the quad and the target, and u, v there.
        auto span = [](float a, float b, float size, float t0, float t1, int texels, int *lo,
                       int *hi) {
            const float left = std::fmax(std::fmin(a, b), 0.0f);
            const float right = std::fmin(std::fmax(a, b), size);
            const float first = std::floor(left) + 0.5f, last = std::ceil(right) - 0.5f;
            if (last < first) return false;
            const float ta = t0 + (first - a) / (b - a) * (t1 - t0);
            const float tb = t0 + (last - a) / (b - a) * (t1 - t0);
            const float lowTexel = std::fmin(ta, tb) * float(texels);
            const float highTexel = std::fmax(ta, tb) * float(texels);
            if (lowTexel < 0.01f || highTexel > float(texels) - 0.01f) return true; // wraps
            *lo = int(std::floor(lowTexel)) - 1;
            *hi = int(std::floor(highTexel)) + 2;
            return true;
        };
        const DrawTarget &target = CurrentTarget();
        if (!span(x[0], x[2], float(target.width), u0, u1, tw, &reach.x0, &reach.x1) ||
            !span(y[0], y[1], float(target.height), v0, v1, th, &reach.y0, &reach.y1))
            return TexelRect{}; // no pixel centre: nothing read
    }
    return reach;
}

// Corners in the order top-left, bottom-left, bottom-right, top-right.
void PutVertex(Vertex *v, float x, float y, float u, float t, Color c)
{
    *v = Vertex{x, y, u, t, c.r, c.g, c.b, c.a};
}

} // namespace
} // namespace rl

void ClearBackground(Color color)
{
    if (!rl::DrawingSkipped()) rl::RecordClear(color);
}

void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    if (rl::DrawingSkipped()) return;
    const float x0 = float(posX), y0 = float(posY);
    const float x1 = float(posX) + float(width), y1 = float(posY) + float(height);
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    if (rl::OutsideTarget(xs, ys)) return;
    rl::Vertex *v = rl::RecordShape(color.a, rl::CoversTarget(xs, ys));
    if (!v) return;
    rl::PutVertex(&v[0], x0, y0, 0.0f, 0.0f, color);
    rl::PutVertex(&v[1], x0, y1, 0.0f, 1.0f, color);
    rl::PutVertex(&v[2], x1, y1, 1.0f, 1.0f, color);
    rl::PutVertex(&v[3], x1, y0, 1.0f, 0.0f, color);
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint)
{
    if (texture.id == 0 || texture.width <= 0 || texture.height <= 0 || rl::DrawingSkipped())
        return;

    // A negative source size mirrors: the same |size| texels, read the other way.
    const bool flipX = source.width < 0;
    const bool flipY = source.height < 0;
    if (flipX) source.width = -source.width;
    if (flipY) source.height = -source.height;
    const float tw = float(texture.width), th = float(texture.height);
    float u0 = source.x / tw, u1 = (source.x + source.width) / tw;
    float v0 = source.y / th, v1 = (source.y + source.height) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);

    // Corners relative to the origin point, which lands on (dest.x, dest.y) and is
    // the centre of the turn (clockwise on screen, since y points down).
    const float left = -origin.x, top = -origin.y;
    const float right = left + dest.width, bottom = top + dest.height;
    float x[4] = {left, left, right, right};
    float y[4] = {top, bottom, bottom, top};
    if (rotation == 0.0f) {
        for (int i = 0; i < 4; i++) {
            x[i] += dest.x;
            y[i] += dest.y;
        }
    } else {
        const double radians = double(rotation) * (3.14159265358979323846 / 180.0);
        const float s = float(std::sin(radians)), c = float(std::cos(radians));
        for (int i = 0; i < 4; i++) {
            const float px = x[i], py = y[i];
            x[i] = dest.x + px * c - py * s;
            y[i] = dest.y + px * s + py * c;
        }
    }
    if (rl::OutsideTarget(x, y)) return;
    // What a quad reads of a render texture is narrowed where it can be: the held pass
    // draws that much of the texture first (held_pass.h).
    const bool heldTexture =
        rl::gl::IsRenderTexture(texture.id) && texture.id != rl::CurrentTarget().colorTexture;
    const rl::TexelRect reads =
        heldTexture ? rl::ReadTexels(x, y, u0, u1, v0, v1, texture.width, texture.height)
                    : rl::kAllTexels;
    rl::Vertex *v = rl::RecordQuad(texture.id, tint.a, rl::CoversTarget(x, y), reads);
    if (!v) return;
    rl::PutVertex(&v[0], x[0], y[0], u0, v0, tint);
    rl::PutVertex(&v[1], x[1], y[1], u0, v1, tint);
    rl::PutVertex(&v[2], x[2], y[2], u1, v1, tint);
    rl::PutVertex(&v[3], x[3], y[3], u1, v0, tint);
}

void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    const Rectangle dest{position.x, position.y, std::fabs(source.width), std::fabs(source.height)};
    DrawTexturePro(texture, source, dest, Vector2{0.0f, 0.0f}, 0.0f, tint);
}
