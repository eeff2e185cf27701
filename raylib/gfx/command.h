// command.h - one recorded command (a run of quads, or a clear) and where it draws;
// the command list records them (command_list.h), the held pass keeps those into a
// render texture (held_pass.h), and RunCommands alone puts them into GL.
#ifndef RAYLIB_GFX_COMMAND_H
#define RAYLIB_GFX_COMMAND_H

#include <climits>

#include "raylib.h"

namespace rl {

// Texels [x0, x1) × [y0, y1) of a texture, in the rows as GL stores them (from the
// bottom); its render texture's framebuffer has the same coordinates.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
// What a quad reads of a texture when nothing narrower is known: every texel.
constexpr TexelRect kAllTexels{0, 0, INT_MAX, INT_MAX};

// Where drawing goes: the window, or a render texture (its framebuffer and colour
// texture).
struct DrawTarget {
    unsigned int framebuffer = 0;
    unsigned int colorTexture = 0; // 0 for the window
    int width = 0, height = 0;
};

enum class CommandKind { Draw, Clear };

struct Command {
    CommandKind kind = CommandKind::Draw;
    DrawTarget target;
    unsigned int program = 0;
    unsigned int texture = 0;
    bool opaque = false; // every quad covers what lies below: blending off
    int firstQuad = 0;   // in the vertex array; once uploaded, in the stream
    int quadCount = 0;
    Color clearColor{};
    bool startsPass = false;   // the first command of a texture mode
    bool coversTarget = false; // it begins by covering its whole target, opaquely
    TexelRect sampled;         // what its quads read of a render texture's texels
};

// Draws count uploaded commands in order: everywhere when within is null, otherwise
// within each of withinCount rectangles of their target in turn (by scissor).
void RunCommands(const Command *commands, int count, const TexelRect *within, int withinCount);

} // namespace rl

#endif
