// shaders.cpp - LoadShader and UnloadShader. A shader that cannot be read, compiled or
// linked is replaced by the default shader, with a WARNING naming the file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/command_list.h"
#include "gfx/gfx.h"
#include "gfx/gl.h"
#include "gfx/programs.h"
#include "gfx/shading.h"
#include "raylib_tools.h"

namespace {

// Largest shader file LoadShader reads; real shaders are a few kilobytes.
constexpr long kMaxShaderFileBytes = 1 << 20;

// Reads a whole text file; false if it cannot be read.
bool ReadTextFile(const char *fileName, std::string *text)
{
    FILE *file = std::fopen(fileName, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxShaderFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text->assign(size_t(size), '\0');
        ok = std::fread(text->data(), 1, size_t(size), file) == size_t(size);
    }
    std::fclose(file);
    return ok;
}

} // namespace

Shader LoadShader(const char *vsFileName, const char *fsFileName)
{
    const Shader fallback = rl::DefaultShader();
    if (!rl::RendererReady() || fallback.id == 0) {
        TraceLog(LOG_WARNING, "SHADER: Cannot load shaders without a window");
        return fallback;
    }

    std::string vsText = rl::kDefaultVertexSource;
    std::string fsText = rl::kDefaultFragmentSource;
    if (vsFileName && !ReadTextFile(vsFileName, &vsText)) {
        TraceLog(LOG_WARNING, "SHADER: [%s] Failed to read vertex shader file", vsFileName);
        return fallback;
    }
    if (fsFileName && !ReadTextFile(fsFileName, &fsText)) {
        TraceLog(LOG_WARNING, "SHADER: [%s] Failed to read fragment shader file", fsFileName);
        return fallback;
    }

    // Names the files the program came from, for the log lines.
    std::string files;
    if (vsFileName) files += vsFileName;
    if (vsFileName && fsFileName) files += ", ";
    if (fsFileName) files += fsFileName;
    if (files.empty()) files = "default sources";

    rl::BuildStage failed;
    std::string log;
    unsigned int program = rl::BuildProgram(vsText.c_str(), fsText.c_str(), &failed, &log);
    if (!program) {
        const char *culprit = failed == rl::BuildStage::Vertex ? vsFileName : fsFileName;
        if (failed == rl::BuildStage::Link || !culprit) culprit = files.c_str();
        TraceLog(LOG_WARNING, "SHADER: [%s] %s, using the default shader: %s", culprit,
                 rl::BuildStageText(failed), log.c_str());
        return fallback;
    }
    int *locs = static_cast<int *>(std::malloc(sizeof(int) * rl::kShaderLocCount));
    if (!locs || !rl::RecordProgram(program, vsFileName == nullptr,
                                    rl::FragmentSourceSamplesAtTexCoord(fsText.c_str()))) {
        std::free(locs);
        glDeleteProgram(program);
        if (locs)
            TraceLog(LOG_WARNING, "SHADER: [%s] Too many shaders loaded, using the default shader",
                     files.c_str());
        return fallback;
    }
    rl::CopyLocations(program, locs);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Shader loaded successfully (%s)", program, files.c_str());
    return Shader{program, locs};
}

void UnloadShader(Shader shader)
{
    if (!rl::IsRecordedProgram(shader.id)) return; // the default one, not ours, or unloaded already
    rl::ReleaseProgramFromCommands(shader.id);
    rl::DeleteProgram(shader.id);
    if (shader.locs != rl::DefaultShader().locs) std::free(shader.locs);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Shader unloaded", shader.id);
}
