// command_list.cpp - the recorded commands and vertices, and their replay; the rules
// are at the top of command_list.h.
#include "gfx/command_list.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/programs.h"

namespace rl {
namespace {

enum class CommandKind { Draw, Clear };

struct Command {
    CommandKind kind = CommandKind::Draw;
    DrawTarget target;
    unsigned int program = 0;
    unsigned int texture = 0;
    bool opaque = false; // every quad covers what lies below: blending off
    int firstQuad = 0;   // in the vertex array; once uploaded, in the stream
    int quadCount = 0;
    bool uploaded = false;
    Color clearColor{};
    bool startsPass = false;   // the first command of a texture mode
    bool coversTarget = false; // it begins by covering its whole target, opaquely
    TexelRect sampled;         // what its quads read of a render texture's texels
};

// The render texture whose commands are held: commands[0, count) of the list.
struct Held {
    DrawTarget target;
    int count = 0;
    TexelRect drawn; // where they are drawn already; empty: nowhere yet
};

struct CommandList {
    bool ready = false;
    DrawTarget window;
    DrawTarget target;
    bool passStarting = false; // the next command is the first of a texture mode
    unsigned int program = 0;
    bool keepsPositions = true;
    bool samplesAtTexCoord = true;
    // Shapes are drawn with a white texture (RecordShape).
    unsigned int whiteOpaque = 0;      // 1 x 1
    unsigned int whiteTranslucent = 0; // 3 x 3
    Command commands[kMaxRecordedCommands];
    int commandCount = 0;
    Held held;
    Vertex vertices[kMaxRecordedQuads * 4];
    int quadCount = 0; // recorded since the last replay
} commandList;

bool Contains(const TexelRect &outer, const TexelRect &inner)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

TexelRect Union(const TexelRect &a, const TexelRect &b)
{
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return TexelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                     std::max(a.y1, b.y1)};
}

void Run(const Command &command)
{
    gl::BindFramebuffer(command.target.framebuffer);
    gl::SetViewport(command.target.width, command.target.height);
    if (command.kind == CommandKind::Clear) {
        gl::Clear(command.clearColor);
        return;
    }
    float mvp[16];
    PixelProjection(command.target.width, command.target.height, mvp);
    PrepareProgram(command.program, mvp);
    gl::BindTexture(command.texture);
    gl::SetBlending(!command.opaque);
    DrawQuads(command.firstQuad, command.quadCount);
}

// Runs the held commands within each of the rectangles (none given: everywhere).
void RunHeld(const TexelRect *rects, int rectCount)
{
    for (int r = 0; r < (rectCount > 0 ? rectCount : 1); r++) {
        if (rectCount > 0) {
            const TexelRect &rect = rects[r];
            gl::SetScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        }
        for (int i = 0; i < commandList.held.count; i++) Run(commandList.commands[i]);
    }
    gl::ClearScissor();
}

// Takes the held commands out of the list.
void ForgetHeld()
{
    CommandList &list = commandList;
    const int count = list.held.count;
    std::copy(list.commands + count, list.commands + list.commandCount, list.commands);
    list.commandCount -= count;
    list.held = Held{};
}

// Draws everything still held, and lets it go.
void CompleteHeld()
{
    Held &held = commandList.held;
    if (held.count == 0) return;
    const TexelRect d = held.drawn;
    const int w = held.target.width, h = held.target.height;
    if (d.Empty()) {
        RunHeld(nullptr, 0);
    } else {
        // The whole texture less what is drawn: below, above, left and right of it.
        TexelRect rest[4];
        int count = 0;
        for (const TexelRect &r : {TexelRect{0, 0, w, d.y0}, TexelRect{0, d.y1, w, h},
                                   TexelRect{0, d.y0, d.x0, d.y1}, TexelRect{d.x1, d.y0, w, d.y1}})
            if (!r.Empty()) rest[count++] = r;
        if (count > 0) RunHeld(rest, count);
    }
    ForgetHeld();
}

// Draws the held commands where their texture is about to be read: within `needed`
// the first time, everything still held otherwise.
void DrawHeldFor(TexelRect needed)
{
    Held &held = commandList.held;
    needed.x0 = std::max(needed.x0, 0);
    needed.y0 = std::max(needed.y0, 0);
    needed.x1 = std::min(needed.x1, held.target.width);
    needed.y1 = std::min(needed.y1, held.target.height);
    if (needed.Empty()) return;
    const TexelRect whole{0, 0, held.target.width, held.target.height};
    if (held.drawn.Empty() && !Contains(needed, whole)) {
        RunHeld(&needed, 1);
        held.drawn = needed;
    } else if (held.drawn.Empty() || !Contains(held.drawn, needed)) {
        CompleteHeld();
    }
}

// Replay's step for a command into a render texture: it joins the held commands.
// Held commands of another target are drawn first. A texture mode's first command
// drops the held ones of its target when it covers the target whole, and draws them
// first otherwise; so do commands that follow ones drawn in part already.
void Hold(int index)
{
    CommandList &list = commandList;
    Held &held = list.held;
    const Command &command = list.commands[index];
    if (held.count > 0) {
        const bool sameTarget = held.target.framebuffer == command.target.framebuffer;
        if (sameTarget && command.startsPass && command.coversTarget) {
            index -= held.count;
            ForgetHeld();
        } else if (!sameTarget || command.startsPass || !held.drawn.Empty()) {
            index -= held.count;
            CompleteHeld();
        }
    }
    // The held commands stay at the front of the list, in their order.
    if (index != held.count)
        std::rotate(list.commands + held.count, list.commands + index, list.commands + index + 1);
    held.target = list.commands[held.count].target;
    held.count++;
}

// Sends the vertices recorded since the last replay, in one piece.
void Upload()
{
    CommandList &list = commandList;
    if (list.quadCount == 0) return;
    // Starting the stream over would lose the held commands' vertices.
    if (!UploadFits(list.quadCount)) CompleteHeld();
    const int first = UploadQuads(list.vertices, list.quadCount);
    for (int i = 0; i < list.commandCount; i++) {
        Command &command = list.commands[i];
        if (command.kind == CommandKind::Draw && !command.uploaded) {
            command.firstQuad += first;
            command.uploaded = true;
        }
    }
    list.quadCount = 0;
}

// true when a command recorded since the last replay (RecordedUse), or a held one
// (HeldUse), passes the test.
template <typename Test> bool RecordedUse(Test test)
{
    for (int i = commandList.held.count; i < commandList.commandCount; i++)
        if (test(commandList.commands[i])) return true;
    return false;
}
template <typename Test> bool HeldUse(Test test)
{
    for (int i = 0; i < commandList.held.count; i++)
        if (test(commandList.commands[i])) return true;
    return false;
}

bool IsShapeTexture(unsigned int texture)
{
    return texture == commandList.whiteOpaque || texture == commandList.whiteTranslucent;
}

// A texture mode that begins by covering what is held for its target drops it at
// once, unless a command recorded since the last replay still reads it (replay then
// drops it when it comes to this command). So the stream never has to keep it.
void DropCoveredHeld(bool coversTarget)
{
    const CommandList &list = commandList;
    const Held &held = list.held;
    if (!list.passStarting || !coversTarget || held.count == 0 ||
        held.target.framebuffer != list.target.framebuffer)
        return;
    const unsigned int texture = held.target.colorTexture;
    if (!RecordedUse([&](const Command &c) { return c.texture == texture; })) ForgetHeld();
}

// A new command for the current target, program and texture. A full list is
// replayed first, and what is held is drawn when that leaves it full.
Command *StartCommand(CommandKind kind, unsigned int texture, bool opaque, bool coversTarget)
{
    CommandList &list = commandList;
    if (list.commandCount == kMaxRecordedCommands) ReplayCommands();
    if (list.commandCount == kMaxRecordedCommands) CompleteHeld();
    DropCoveredHeld(coversTarget && opaque);
    Command &command = list.commands[list.commandCount++];
    command = Command{};
    command.kind = kind;
    command.target = list.target;
    command.program = list.program;
    command.texture = texture;
    command.opaque = opaque;
    command.firstQuad = list.quadCount;
    command.startsPass = list.passStarting;
    command.coversTarget = coversTarget && opaque;
    list.passStarting = false;
    return &command;
}

// The last command, when a quad with this state may join it.
Command *OpenCommand(unsigned int texture)
{
    CommandList &list = commandList;
    // Held commands are closed, and a texture mode starts with a command of its own.
    if (list.commandCount <= list.held.count || list.passStarting) return nullptr;
    Command &last = list.commands[list.commandCount - 1];
    const bool joins = last.kind == CommandKind::Draw && !last.uploaded &&
                       last.target.framebuffer == list.target.framebuffer &&
                       last.program == list.program && last.texture == texture;
    return joins ? &last : nullptr;
}

} // namespace

bool StartCommandList(unsigned int windowFramebuffer, int width, int height)
{
    CommandList &list = commandList;
    if (list.ready) return true;
    list.window = DrawTarget{windowFramebuffer, 0, width, height};
    list.target = list.window;
    list.passStarting = false;
    list.commandCount = 0;
    list.quadCount = 0;
    list.held = Held{};
    SetDrawProgram(0);
    unsigned char white[3 * 3 * 4];
    std::memset(white, 255, sizeof white);
    list.whiteOpaque = gl::CreateTextureRGBA8(1, 1, white);
    list.whiteTranslucent = gl::CreateTextureRGBA8(3, 3, white);
    list.ready = list.whiteOpaque && list.whiteTranslucent;
    if (!list.ready) StopCommandList();
    return list.ready;
}

void StopCommandList()
{
    CommandList &list = commandList;
    list.ready = false;
    list.commandCount = 0;
    list.quadCount = 0;
    list.held = Held{};
    for (unsigned int *white : {&list.whiteOpaque, &list.whiteTranslucent}) {
        if (*white) {
            glDeleteTextures(1, white);
            gl::ForgetTexture(*white);
        }
        *white = 0;
    }
}

void SetWindowTarget()
{
    commandList.target = commandList.window;
    commandList.passStarting = false;
}

void SetRenderTextureTarget(const RenderTexture2D &target)
{
    // A render texture that failed to load has no size: its drawing goes nowhere.
    commandList.target = target.id ? DrawTarget{target.id, target.texture.id, target.texture.width,
                                                target.texture.height}
                                   : DrawTarget{};
    commandList.passStarting = true;
}

void SetDrawProgram(unsigned int program)
{
    commandList.program = program ? program : DefaultShader().id;
    commandList.keepsPositions = KeepsPixelPositions(commandList.program);
    commandList.samplesAtTexCoord = SamplesOnlyAtTexCoord(commandList.program);
}

const DrawTarget &CurrentTarget()
{
    return commandList.target;
}

bool CurrentProgramKeepsPositions()
{
    return commandList.keepsPositions;
}

bool CurrentProgramSamplesAtTexCoord()
{
    return commandList.samplesAtTexCoord;
}

Vertex *RecordQuad(unsigned int texture, unsigned char alpha, bool coversTarget)
{
    CommandList &list = commandList;
    if (!list.ready || list.target.width == 0) return nullptr; // width 0: drawing goes nowhere
    if (list.quadCount == kMaxRecordedQuads) ReplayCommands();
    const bool opaque = alpha == 255;
    Command *command = OpenCommand(texture);
    if (command) {
        command->opaque = command->opaque && opaque;
    } else {
        const bool opaqueState = gl::IsOpaqueTexture(texture) && list.program == DefaultShader().id;
        command = StartCommand(CommandKind::Draw, texture, opaqueState && opaque, coversTarget);
    }
    command->quadCount++;
    return &list.vertices[4 * list.quadCount++];
}

// The white texture a shape of the given alpha is drawn with. llvmpipe builds one
// fragment program for each mix of blending and texture kind that it draws with,
// and whether a texture's sides are powers of two is part of the kind; each costs
// tens of milliseconds the first time. Opaque shapes, drawn without blending, use
// the 1 x 1 texture, as the opaque tiles' 64 x 64 texture does; translucent ones
// use the 3 x 3 texture, of the same kind as the letters' and the font's. White
// sampled anywhere is white, so the pixels are the same either way, and shapes in a
// row stay one command: a translucent shape moves the shapes recorded before it
// onto the 3 x 3 texture, and an opaque one joins them there.
Vertex *RecordShape(unsigned char alpha, bool coversTarget)
{
    CommandList &list = commandList;
    unsigned int texture = alpha == 255 ? list.whiteOpaque : list.whiteTranslucent;
    if (list.commandCount > list.held.count && !list.passStarting) {
        Command &last = list.commands[list.commandCount - 1];
        if (last.kind == CommandKind::Draw && !last.uploaded && IsShapeTexture(last.texture) &&
            last.target.framebuffer == list.target.framebuffer && last.program == list.program) {
            if (alpha != 255) last.texture = list.whiteTranslucent;
            texture = last.texture;
        }
    }
    return RecordQuad(texture, alpha, coversTarget);
}

void NoteSampledTexels(const TexelRect &texels)
{
    Command &last = commandList.commands[commandList.commandCount - 1];
    last.sampled = Union(last.sampled, texels);
}

void RecordClear(Color color)
{
    CommandList &list = commandList;
    if (!list.ready || list.target.width == 0) return;
    Command *command = StartCommand(CommandKind::Clear, 0, true, true);
    command->clearColor = color;
}

void ReplayCommands()
{
    CommandList &list = commandList;
    if (!list.ready) return;
    Upload();
    for (int i = list.held.count; i < list.commandCount;) {
        const Command &command = list.commands[i];
        if (command.target.colorTexture != 0) {
            const int before = list.commandCount - i;
            Hold(i);
            i = list.commandCount - before + 1;
            continue;
        }
        if (list.held.count > 0 && command.kind == CommandKind::Draw &&
            command.texture == list.held.target.colorTexture) {
            const int before = list.commandCount - i;
            DrawHeldFor(command.sampled);
            i = list.commandCount - before;
        }
        Run(list.commands[i]);
        i++;
    }
    // What is left is the held commands.
    list.commandCount = list.held.count;
}

void FinishHeldCommands(unsigned int framebuffer)
{
    ReplayCommands();
    if (commandList.held.count > 0 && commandList.held.target.framebuffer == framebuffer)
        CompleteHeld();
}

void ReleaseTextureFromCommands(unsigned int texture)
{
    if (!commandList.ready) return;
    if (RecordedUse([&](const Command &c) { return c.texture == texture; })) ReplayCommands();
    if (HeldUse([&](const Command &c) { return c.texture == texture; })) CompleteHeld();
}

void ReleaseProgramFromCommands(unsigned int program)
{
    CommandList &list = commandList;
    if (!list.ready) return;
    auto uses = [&](const Command &c) {
        return c.kind == CommandKind::Draw && c.program == program;
    };
    if (RecordedUse(uses)) ReplayCommands();
    if (HeldUse(uses)) CompleteHeld();
    if (list.program == program) SetDrawProgram(0);
}

void ReleaseFramebufferFromCommands(unsigned int framebuffer)
{
    CommandList &list = commandList;
    if (!list.ready) return;
    // Commands into it, or ones that read what is held for it, are drawn first.
    const bool held = list.held.count > 0 && list.held.target.framebuffer == framebuffer;
    const unsigned int heldTexture = held ? list.held.target.colorTexture : 0;
    if (RecordedUse([&](const Command &c) {
            return c.target.framebuffer == framebuffer || (held && c.texture == heldTexture);
        }))
        ReplayCommands();
    if (list.held.count > 0 && list.held.target.framebuffer == framebuffer) ForgetHeld();
    if (list.target.framebuffer == framebuffer && list.target.colorTexture != 0) SetWindowTarget();
}

} // namespace rl
