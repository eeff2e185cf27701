// programs.cpp - building GPU programs, the default program, and the uniforms a
// replayed draw sends to its program.
//
// Every program is linked with the attribute slots of programs.h bound by name, so
// the one vertex array feeds any of them. Each recorded program keeps its locations,
// looked up once when it is recorded, and the uniform values it last received;
// PrepareProgram sends only what changed.
#include "gfx/programs.h"

#include <cstring>

#include "gfx/gl.h"
#include "gfx/gl_context.h"
#include "gfx/gl_state.h"
#include "gfx/shading.h"
#include "glsl_es/glsl_es.h"

namespace rl {

namespace {

// A program's locations, and what it last received, so unchanged uniforms are not
// sent again.
struct ProgramRecord {
    unsigned int id = 0;       // 0 = free slot
    int locs[kShaderLocCount]; // as Shader::locs
    bool mvpSent = false;
    bool texture0Sent = false;
    bool colDiffuseSent = false;
    bool pixelPositions = false;    // built with the default vertex shader
    bool samplesAtTexCoord = false; // reads texture0 only at fragTexCoord
    float mvp[16] = {};
};
constexpr int kMaxPrograms = 64;

struct Programs {
    ProgramRecord records[kMaxPrograms];
    unsigned int defaultProgram = 0;
} programs;

// The log as one line: newlines become "; ", trailing blanks are dropped.
std::string OneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "; ";
        else
            out += c;
    }
    return out.empty() ? std::string("(no log)") : out;
}

// A shader's or a program's info log on one line (getParameter and getLog are GL's
// pair for the kind of object).
template <typename GetParameter, typename GetLog>
std::string InfoLog(unsigned int object, GetParameter getParameter, GetLog getLog)
{
    int length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) getLog(object, length, nullptr, text.data());
    return OneLine(text);
}

// Compiles a GLSL 3.30 source, shaded for the build's pixels (shading.h) and put in
// the context's language.
unsigned int CompileStage(GLenum stage, const char *source, std::string *log)
{
    const bool fragment = stage == GL_FRAGMENT_SHADER;
    const std::string text = ConvertGlsl330(
        fragment ? ShadeFragmentSource(source) : std::string(source), gl::Context().dialect->glsl,
        fragment ? ShaderStage::Fragment : ShaderStage::Vertex);
    const char *converted = text.c_str();
    unsigned int shader = glCreateShader(stage);
    glShaderSource(shader, 1, &converted, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (log) *log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

// Links the two stages with the fixed attribute slots; 0 on failure (log filled). A
// fragment shader's one output goes to the one colour buffer in every dialect: GLSL
// ES gives a lone output location 0, and so does desktop GL's linker.
unsigned int LinkProgram(unsigned int vs, unsigned int fs, std::string *log)
{
    unsigned int program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, kAttribPosition, "vertexPosition");
    glBindAttribLocation(program, kAttribTexCoord, "vertexTexCoord");
    glBindAttribLocation(program, kAttribColor, "vertexColor");
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    if (log) *log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    return 0;
}

ProgramRecord *FindRecord(unsigned int program)
{
    for (ProgramRecord &record : programs.records)
        if (record.id == program) return &record;
    return nullptr;
}

} // namespace

const char *BuildStageText(BuildStage stage)
{
    switch (stage) {
    case BuildStage::Vertex:
        return "Vertex shader failed to compile";
    case BuildStage::Fragment:
        return "Fragment shader failed to compile";
    case BuildStage::Link:
        return "Program failed to link";
    default:
        return "Failed";
    }
}

unsigned int BuildProgram(const char *vsSource, const char *fsSource, BuildStage *failed,
                          std::string *log)
{
    *failed = BuildStage::None;
    unsigned int vs = CompileStage(GL_VERTEX_SHADER, vsSource, log);
    if (!vs) {
        *failed = BuildStage::Vertex;
        return 0;
    }
    unsigned int fs = CompileStage(GL_FRAGMENT_SHADER, fsSource, log);
    if (!fs) {
        glDeleteShader(vs);
        *failed = BuildStage::Fragment;
        return 0;
    }
    unsigned int program = LinkProgram(vs, fs, log);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!program) *failed = BuildStage::Link;
    return program;
}

bool RecordProgram(unsigned int program, bool pixelPositions, bool samplesAtTexCoord)
{
    ProgramRecord *record = FindRecord(0);
    if (!record) return false;
    *record = ProgramRecord{};
    record->id = program;
    for (int &loc : record->locs) loc = -1;
    record->locs[kShaderLocPosition] = glGetAttribLocation(program, "vertexPosition");
    record->locs[kShaderLocTexCoord] = glGetAttribLocation(program, "vertexTexCoord");
    record->locs[kShaderLocColor] = glGetAttribLocation(program, "vertexColor");
    record->locs[kShaderLocMvp] = glGetUniformLocation(program, "mvp");
    record->locs[kShaderLocTexture0] = glGetUniformLocation(program, "texture0");
    record->locs[kShaderLocColDiffuse] = glGetUniformLocation(program, "colDiffuse");
    record->pixelPositions = pixelPositions;
    record->samplesAtTexCoord = samplesAtTexCoord;
    return true;
}

void CopyLocations(unsigned int program, int *locs)
{
    const ProgramRecord *record = FindRecord(program);
    for (int i = 0; i < kShaderLocCount; i++) locs[i] = record ? record->locs[i] : -1;
}

bool IsRecordedProgram(unsigned int program)
{
    return program != 0 && program != programs.defaultProgram && FindRecord(program) != nullptr;
}

void DeleteProgram(unsigned int program)
{
    ProgramRecord *record = IsRecordedProgram(program) ? FindRecord(program) : nullptr;
    if (!record) return;
    gl::ReleaseProgram(program, programs.defaultProgram);
    glDeleteProgram(program);
    record->id = 0;
}

bool StartPrograms()
{
    for (ProgramRecord &record : programs.records) record = ProgramRecord{};
    BuildStage failed;
    std::string log;
    programs.defaultProgram =
        BuildProgram(kDefaultVertexSource, kDefaultFragmentSource, &failed, &log);
    if (!programs.defaultProgram) {
        TraceLog(LOG_WARNING, "SHADER: Default shader: %s: %s", BuildStageText(failed),
                 log.c_str());
        return false;
    }
    RecordProgram(programs.defaultProgram, true, true);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Default shader loaded successfully",
             programs.defaultProgram);
    return true;
}

void StopPrograms()
{
    for (ProgramRecord &record : programs.records) {
        if (record.id) glDeleteProgram(record.id);
        record = ProgramRecord{};
    }
    programs.defaultProgram = 0;
}

Shader DefaultShader()
{
    ProgramRecord *record = programs.defaultProgram ? FindRecord(programs.defaultProgram) : nullptr;
    return Shader{programs.defaultProgram, record ? record->locs : nullptr};
}

void PrepareProgram(unsigned int program, const float mvp[16])
{
    if (program == 0) program = programs.defaultProgram;
    ProgramRecord *record = FindRecord(program);
    if (!record) {
        // A program LoadShader did not make (or the table was full): record it now,
        // or draw with the default one if there is no room.
        if (!RecordProgram(program, false, false)) program = programs.defaultProgram;
        record = FindRecord(program);
    }
    gl::UseProgram(program);
    RenderStats &stats = gl::Stats();
    const int locMvp = record->locs[kShaderLocMvp];
    const int locTexture0 = record->locs[kShaderLocTexture0];
    const int locColDiffuse = record->locs[kShaderLocColDiffuse];
    if (locMvp >= 0 &&
        (!record->mvpSent || std::memcmp(record->mvp, mvp, sizeof record->mvp) != 0)) {
        glUniformMatrix4fv(locMvp, 1, GL_FALSE, mvp);
        std::memcpy(record->mvp, mvp, sizeof record->mvp);
        record->mvpSent = true;
        stats.uniformUpdates++;
    }
    if (locTexture0 >= 0 && !record->texture0Sent) {
        glUniform1i(locTexture0, 0);
        record->texture0Sent = true;
        stats.uniformUpdates++;
    }
    if (locColDiffuse >= 0 && !record->colDiffuseSent) {
        glUniform4f(locColDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
        record->colDiffuseSent = true;
        stats.uniformUpdates++;
    }
}

bool KeepsPixelPositions(unsigned int program)
{
    if (program == 0) return true; // the default program
    const ProgramRecord *record = FindRecord(program);
    return record && record->pixelPositions;
}

bool SamplesOnlyAtTexCoord(unsigned int program)
{
    if (program == 0) return true; // the default program
    const ProgramRecord *record = FindRecord(program);
    return record && record->samplesAtTexCoord;
}

} // namespace rl
