// command_list.cpp - the recorded commands and vertices, and their replay; the rules
// are at the top of command_list.h.
#include "gfx/command_list.h"

#include <algorithm>
#include <cstring>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#include "gfx/held_pass.h"
#include "gfx/programs.h"

namespace rl {
namespace {

struct CommandList {
    bool ready = false;
    DrawTarget window;
    DrawTarget target;
    bool passStarting = false; // the next command is the first of a texture mode
    unsigned int program = 0;
    bool keepsPositions = true;
    bool samplesAtTexCoord = true;
    // Shapes are drawn with a white texture (RecordShape).
    unsigned int whiteOpaque = 0;           // 1 x 1
    unsigned int whiteTranslucent = 0;      // 3 x 3
    Command commands[kMaxRecordedCommands]; // recorded since the last replay
    int commandCount = 0;
    Vertex vertices[kMaxRecordedQuads * 4];
    int quadCount = 0; // recorded since the last replay
} commandList;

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

// Sends the vertices recorded since the last replay, in one piece.
void Upload()
{
    CommandList &list = commandList;
    if (list.quadCount == 0) return;
    // Starting the stream over would lose the held commands' vertices.
    if (!UploadFits(list.quadCount)) CompleteHeldPass();
    const int first = UploadQuads(list.vertices, list.quadCount);
    for (int i = 0; i < list.commandCount; i++) list.commands[i].firstQuad += first;
    list.quadCount = 0;
}

// true when a command recorded since the last replay passes the test.
template <typename Test> bool RecordedUse(Test test)
{
    for (int i = 0; i < commandList.commandCount; i++)
        if (test(commandList.commands[i])) return true;
    return false;
}

bool IsShapeTexture(unsigned int texture)
{
    return texture == commandList.whiteOpaque || texture == commandList.whiteTranslucent;
}

// A new command for the current target, program and texture. A full list is
// replayed first.
Command *StartCommand(CommandKind kind, unsigned int texture, bool opaque, bool coversTarget)
{
    CommandList &list = commandList;
    if (list.commandCount == kMaxRecordedCommands) ReplayCommands();
    if (list.passStarting && coversTarget && opaque)
        DropCoveredHeldPass(list.target, list.commands, list.commandCount);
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
    // Replayed commands are closed, and a texture mode starts with a command of its own.
    if (list.commandCount == 0 || list.passStarting) return nullptr;
    Command &last = list.commands[list.commandCount - 1];
    const bool joins = last.kind == CommandKind::Draw &&
                       last.target.framebuffer == list.target.framebuffer &&
                       last.program == list.program && last.texture == texture;
    return joins ? &last : nullptr;
}

} // namespace

void RunCommands(const Command *commands, int count, const TexelRect *within, int withinCount)
{
    if (!within) {
        for (int i = 0; i < count; i++) Run(commands[i]);
        return;
    }
    for (int r = 0; r < withinCount; r++) {
        const TexelRect &rect = within[r];
        gl::SetScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        for (int i = 0; i < count; i++) Run(commands[i]);
    }
    gl::ClearScissor();
}

bool StartCommandList(unsigned int windowFramebuffer, int width, int height)
{
    CommandList &list = commandList;
    if (list.ready) return true;
    list.window = DrawTarget{windowFramebuffer, 0, width, height};
    list.target = list.window;
    list.passStarting = false;
    list.commandCount = 0;
    list.quadCount = 0;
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
    list.window = list.target = DrawTarget{};
    list.commandCount = 0;
    list.quadCount = 0;
    ResetHeldPass();
    gl::DeleteTexture(list.whiteOpaque);
    gl::DeleteTexture(list.whiteTranslucent);
    list.whiteOpaque = list.whiteTranslucent = 0;
}

bool CommandListReady()
{
    return commandList.ready;
}

void SetWindowFramebuffer(unsigned int framebuffer)
{
    CommandList &list = commandList;
    list.window.framebuffer = framebuffer;
    if (list.target.colorTexture == 0 && list.target.width != 0) list.target = list.window;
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

const DrawTarget &WindowTarget()
{
    return commandList.window;
}

bool CurrentProgramKeepsPositions()
{
    return commandList.keepsPositions;
}

bool CurrentProgramSamplesAtTexCoord()
{
    return commandList.samplesAtTexCoord;
}

Vertex *RecordQuad(unsigned int texture, unsigned char alpha, bool coversTarget,
                   const TexelRect &reads)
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
    command->sampled = Union(command->sampled, reads);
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
    if (list.commandCount > 0 && !list.passStarting) {
        Command &last = list.commands[list.commandCount - 1];
        if (last.kind == CommandKind::Draw && IsShapeTexture(last.texture) &&
            last.target.framebuffer == list.target.framebuffer && last.program == list.program) {
            if (alpha != 255) last.texture = list.whiteTranslucent;
            texture = last.texture;
        }
    }
    return RecordQuad(texture, alpha, coversTarget);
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
    for (int i = 0; i < list.commandCount; i++) {
        const Command &command = list.commands[i];
        if (command.target.colorTexture != 0) {
            HoldCommand(command);
            continue;
        }
        if (command.kind == CommandKind::Draw) DrawHeldPassFor(command.texture, command.sampled);
        RunCommands(&command, 1, nullptr, 0);
    }
    list.commandCount = 0;
}

void FinishRenderTextureCommands(unsigned int framebuffer)
{
    ReplayCommands();
    FinishHeldPass(framebuffer);
}

void ReleaseTextureFromCommands(unsigned int texture)
{
    if (!commandList.ready) return;
    if (RecordedUse([&](const Command &c) { return c.texture == texture; })) ReplayCommands();
    ReleaseTextureFromHeldPass(texture);
}

void ReleaseProgramFromCommands(unsigned int program)
{
    CommandList &list = commandList;
    if (!list.ready) return;
    auto uses = [&](const Command &c) {
        return c.kind == CommandKind::Draw && c.program == program;
    };
    if (RecordedUse(uses)) ReplayCommands();
    ReleaseProgramFromHeldPass(program);
    if (list.program == program) SetDrawProgram(0);
}

void ReleaseRenderTextureFromCommands(const RenderTexture2D &target)
{
    CommandList &list = commandList;
    if (!list.ready) return;
    // Commands into it, or ones that read it, are drawn first.
    if (RecordedUse([&](const Command &c) {
            return c.target.framebuffer == target.id || c.texture == target.texture.id;
        }))
        ReplayCommands();
    ReleaseFramebufferFromHeldPass(target.id);
    ReleaseTextureFromHeldPass(target.texture.id);
    if (list.target.framebuffer == target.id && list.target.colorTexture != 0) SetWindowTarget();
}

} // namespace rl
