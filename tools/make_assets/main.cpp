// main.cpp - make_assets <outdir>: draws and synthesises the intro's six asset files
// into <outdir>/gfx and <outdir>/sfx. The output is the same, byte for byte, on every
// run; the files committed in gfx/ and sfx/ are this program's output.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets.h"

namespace {

bool MakeFolder(const std::string &path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "make_assets: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool WriteText(const std::string &path, const std::string &text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

bool Report(const std::string &path, bool ok)
{
    if (ok) {
        std::printf("make_assets: wrote %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <outdir>\n");
        return 2;
    }
    std::string out = argv[1];
    if (!MakeFolder(out) || !MakeFolder(out + "/gfx") || !MakeFolder(out + "/sfx")) return 1;

    using namespace assets;
    bool ok = true;
    ok &= Report(out + "/gfx/colormask.fs",
                 WriteText(out + "/gfx/colormask.fs", ColorMaskShaderSource()));
    ok &= Report(out + "/gfx/actors.png", WritePng(out + "/gfx/actors.png", DrawActorSheet()));
    ok &= Report(out + "/gfx/kob.png", WritePng(out + "/gfx/kob.png", DrawEmblem()));
    ok &= Report(out + "/gfx/mask.png", WritePng(out + "/gfx/mask.png", DrawLetterMask()));
    ok &= Report(out + "/gfx/16x_bubble.png",
                 WritePng(out + "/gfx/16x_bubble.png", DrawBubbleFont()));
    ok &= Report(out + "/sfx/100.ogg",
                 WriteOggVorbis(out + "/sfx/100.ogg", SynthesiseMusic(), MUSIC_RATE, 0.45f));
    return ok ? 0 : 1;
}
