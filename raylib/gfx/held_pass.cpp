// held_pass.cpp - the held pass: what it keeps, and what it owes when; the rules are
// at the top of held_pass.h.
#include "gfx/held_pass.h"

#include <algorithm>

#include "raylib_tools.h"

namespace rl {
namespace {

struct HeldPass {
    DrawTarget target; // colour texture 0: nothing is held
    Command commands[kMaxRecordedCommands];
    int count = 0;
    TexelRect drawn; // where they are drawn already; empty: nowhere yet
} heldPass;

bool Contains(const TexelRect &outer, const TexelRect &inner)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

void Forget()
{
    heldPass.target = DrawTarget{};
    heldPass.count = 0;
    heldPass.drawn = TexelRect{};
}

// Draws everything still owed, and holds nothing more.
void Complete()
{
    HeldPass &held = heldPass;
    const TexelRect d = held.drawn;
    const int w = held.target.width, h = held.target.height;
    if (d.Empty()) {
        RunCommands(held.commands, held.count, nullptr, 0);
    } else {
        // The whole texture less what is drawn: below, above, left and right of it.
        const TexelRect strips[4] = {
            {0, 0, w, d.y0}, {0, d.y1, w, h}, {0, d.y0, d.x0, d.y1}, {d.x1, d.y0, w, d.y1}};
        TexelRect rest[4];
        int count = 0;
        for (const TexelRect &strip : strips)
            if (!strip.Empty()) rest[count++] = strip;
        RunCommands(held.commands, held.count, rest, count);
    }
    Forget();
}

template <typename Test> bool HeldUse(Test test)
{
    return std::any_of(heldPass.commands, heldPass.commands + heldPass.count, test);
}

} // namespace

void ResetHeldPass()
{
    Forget();
}

void HoldCommand(const Command &command)
{
    HeldPass &held = heldPass;
    // Only a texture mode's first command can follow a read, or go to another target.
    if (command.startsPass && command.coversTarget &&
        held.target.framebuffer == command.target.framebuffer)
        Forget();
    else if (command.startsPass || held.count == kMaxRecordedCommands)
        Complete();
    held.target = command.target;
    held.commands[held.count++] = command;
}

void DrawHeldPassFor(unsigned int texture, const TexelRect &texels)
{
    HeldPass &held = heldPass;
    if (texture != held.target.colorTexture) return;
    const TexelRect needed{std::max(texels.x0, 0), std::max(texels.y0, 0),
                           std::min(texels.x1, held.target.width),
                           std::min(texels.y1, held.target.height)};
    if (needed.Empty()) return;
    const TexelRect whole{0, 0, held.target.width, held.target.height};
    if (held.drawn.Empty() && !Contains(needed, whole)) {
        RunCommands(held.commands, held.count, &needed, 1);
        held.drawn = needed;
    } else if (held.drawn.Empty() || !Contains(held.drawn, needed)) {
        Complete();
    }
}

void DropCoveredHeldPass(const DrawTarget &target, const Command *recorded, int count)
{
    const auto reads = [&](const Command &c) { return c.texture == target.colorTexture; };
    // When a recorded command reads it first, replay decides.
    if (heldPass.target.framebuffer == target.framebuffer &&
        std::none_of(recorded, recorded + count, reads))
        Forget();
}

void CompleteHeldPass()
{
    Complete();
}

void FinishHeldPass(unsigned int framebuffer)
{
    if (heldPass.target.framebuffer == framebuffer) Complete();
}

void ReleaseTextureFromHeldPass(unsigned int texture)
{
    if (HeldUse([&](const Command &c) { return c.texture == texture; })) Complete();
}

void ReleaseProgramFromHeldPass(unsigned int program)
{
    if (HeldUse(
            [&](const Command &c) { return c.kind == CommandKind::Draw && c.program == program; }))
        Complete();
}

void ReleaseFramebufferFromHeldPass(unsigned int framebuffer)
{
    if (heldPass.target.framebuffer == framebuffer) Forget();
}

} // namespace rl
