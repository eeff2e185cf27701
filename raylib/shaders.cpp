// shaders.cpp - the default shader, LoadShader/UnloadShader, and the uniforms the
// batcher sends when it draws with a program.
//
// Every program is linked with the attribute slots of internal.h bound by name, so
// the batcher's single VAO feeds any of them. Each loaded program has a record of
// the uniform values it last received; PrepareProgram sends only what changed.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal.h"

namespace rl {
namespace {

// Default vertex stage, used for the default program and for any LoadShader call whose vertex file
// name is null; its input names are the ones LinkProgram binds to the fixed attribute slots and
// the ones FillLocations looks up, so a replacement must keep them.
const char *const kDefaultVertexSource = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
uniform mat4 mvp;
void main()
{
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// Default fragment stage: the texel is multiplied by the colDiffuse uniform and the vertex colour;
// PrepareProgram sets texture0 to unit 0 and colDiffuse to white once per program, so in practice
// only texture and vertex colour vary.
const char *const kDefaultFragmentSource = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
out vec4 finalColor;
void main()
{
    vec4 texelColor = texture(texture0, fragTexCoord);
    finalColor = texelColor * colDiffuse * fragColor;
}
)";

// Largest shader file LoadShader reads; real shaders are a few kilobytes.
constexpr long kMaxShaderFileBytes = 1 << 20;

// What a program last received, so unchanged uniforms are not sent again.
struct ProgramRecord {
    // FindRecord(0) returns the first free slot, which is how AddRecord allocates; a GL program id
    // is never 0, so live records and free slots cannot be confused.
    unsigned int id = 0; // 0 = free slot
    // Uniform locations cached at AddRecord time; -1 means the program has no such active uniform
    // and PrepareProgram skips it.
    int locMvp = -1;
    int locTexture0 = -1;
    int locColDiffuse = -1;
    // The three Sent flags start false so the first PrepareProgram for a program always sends,
    // whatever mvp already holds.
    bool mvpSent = false;
    bool texture0Sent = false;
    bool colDiffuseSent = false;
    bool pixelPositions = false; // built with the default vertex shader
    // Copy of the last matrix sent, compared bytewise with the next one.
    float mvp[16] = {};
};
// Fixed table shared by the default program, LoadShader programs and programs PrepareProgram meets
// on its own; when all 64 slots are taken LoadShader falls back to the default shader.
constexpr int kMaxPrograms = 64;
ProgramRecord gPrograms[kMaxPrograms];

// The default program and its location array are shared by every Shader DefaultShader returns,
// including each fallback from LoadShader, so UnloadShader must never free or delete them.
unsigned int gDefaultProgram = 0;
int gDefaultLocs[SHADER_LOC_COUNT];

// The log as one line: newlines become "; ", trailing blanks are dropped.
std::string OneLine(std::string text)
{
    // GL info logs count their terminating NUL in the length, so the string arrives with a
    // trailing '\0'; e.g. "0:3: error\n\0" is trimmed to "0:3: error", and "a\nb\n" becomes "a;
    // b".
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
    // A driver that reports an empty log still yields readable text in the warning.
    return out.empty() ? std::string("(no log)") : out;
}

// Returns the shader object, or 0 after deleting it; the log is filled only on failure and only
// when log is non-null.
unsigned int CompileStage(GLenum stage, const char *source, std::string *log)
{
    unsigned int shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (log) {
        int length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // Zero or negative lengths give an empty string, which OneLine turns into "(no log)".
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0) glGetShaderInfoLog(shader, length, nullptr, text.data());
        *log = OneLine(text);
    }
    glDeleteShader(shader);
    return 0;
}

// Links the two stages with the fixed attribute slots; 0 on failure (log filled).
unsigned int LinkProgram(unsigned int vs, unsigned int fs, std::string *log)
{
    unsigned int program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute and output bindings only take effect at link time, so they must precede
    // glLinkProgram; binding them by name is what lets one VAO feed any program.
    glBindAttribLocation(program, ATTRIB_POSITION, "vertexPosition");
    glBindAttribLocation(program, ATTRIB_TEXCOORD, "vertexTexCoord");
    glBindAttribLocation(program, ATTRIB_COLOR, "vertexColor");
    glBindFragDataLocation(program, 0, "finalColor");
    glLinkProgram(program);
    // Detaching lets the stage objects be freed when BuildProgram deletes them; the linked program
    // does not need them.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    if (log) {
        int length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0) glGetProgramInfoLog(program, length, nullptr, text.data());
        *log = OneLine(text);
    }
    glDeleteProgram(program);
    return 0;
}

// None is left in *failed when the build succeeds; StageName maps it to the generic "Failed".
enum class BuildStage { None, Vertex, Fragment, Link };

// Compiles and links a pair of sources; on failure tells which stage failed.
unsigned int BuildProgram(const char *vsSource, const char *fsSource, BuildStage *failed,
                          std::string *log)
{
    *failed = BuildStage::None;
    // A failed vertex stage returns before the fragment source is compiled, so the log describes
    // only the first failing stage.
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
    // The stages are deleted whether or not the link succeeded; LinkProgram has already deleted a
    // failed program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!program) *failed = BuildStage::Link;
    return program;
}

// Every slot not looked up here stays -1; the attribute entries equal the bound ATTRIB_ slot when
// the shader uses that input and -1 when it does not.
void FillLocations(unsigned int program, int *locs)
{
    for (int i = 0; i < SHADER_LOC_COUNT; i++) locs[i] = -1;
    locs[SHADER_LOC_POSITION] = glGetAttribLocation(program, "vertexPosition");
    locs[SHADER_LOC_TEXCOORD] = glGetAttribLocation(program, "vertexTexCoord");
    locs[SHADER_LOC_COLOR] = glGetAttribLocation(program, "vertexColor");
    locs[SHADER_LOC_MVP] = glGetUniformLocation(program, "mvp");
    locs[SHADER_LOC_TEXTURE0] = glGetUniformLocation(program, "texture0");
    locs[SHADER_LOC_COLDIFFUSE] = glGetUniformLocation(program, "colDiffuse");
}

// Linear search over all 64 slots; passing 0 finds a free slot.
ProgramRecord *FindRecord(unsigned int program)
{
    for (ProgramRecord &record : gPrograms)
        if (record.id == program) return &record;
    return nullptr;
}

// Starts tracking a program; false when the table is full.
bool AddRecord(unsigned int program)
{
    // The slot is reset before use so flags and the saved matrix from a program unloaded earlier
    // do not carry over.
    ProgramRecord *record = FindRecord(0);
    if (!record) return false;
    *record = ProgramRecord{};
    record->id = program;
    record->locMvp = glGetUniformLocation(program, "mvp");
    record->locTexture0 = glGetUniformLocation(program, "texture0");
    record->locColDiffuse = glGetUniformLocation(program, "colDiffuse");
    return true;
}

// Reads a whole text file; false if it cannot be read.
bool ReadTextFile(const char *fileName, std::string *text)
{
    // Binary mode keeps the byte count from ftell equal to what fread returns.
    FILE *file = std::fopen(fileName, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    // Files over 1 MiB, or whose size cannot be found, are refused before any memory is allocated;
    // an empty file reads as an empty source.
    ok = ok && size >= 0 && size <= kMaxShaderFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text->assign(size_t(size), '\0');
        ok = std::fread(text->data(), 1, size_t(size), file) == size_t(size);
    }
    std::fclose(file);
    return ok;
}

const char *StageName(BuildStage stage)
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

} // namespace

// Clears the whole table first, then builds the default program; on failure gDefaultProgram stays
// 0, which LoadShader checks before building anything.
bool InitShaders()
{
    for (ProgramRecord &record : gPrograms) record = ProgramRecord{};
    BuildStage failed;
    std::string log;
    gDefaultProgram = BuildProgram(kDefaultVertexSource, kDefaultFragmentSource, &failed, &log);
    if (!gDefaultProgram) {
        TraceLog(LOG_WARNING, "SHADER: Default shader: %s: %s", StageName(failed), log.c_str());
        return false;
    }
    FillLocations(gDefaultProgram, gDefaultLocs);
    // The default program is the first record, so AddRecord only fails here if the table is
    // already full.
    if (AddRecord(gDefaultProgram)) FindRecord(gDefaultProgram)->pixelPositions = true;
    TraceLog(LOG_INFO, "SHADER: [ID %u] Default shader loaded successfully", gDefaultProgram);
    return true;
}

// Deletes every tracked program, the default one included, and empties the table; Shader values
// still held by callers then name deleted programs.
void ShutdownShaders()
{
    for (ProgramRecord &record : gPrograms) {
        if (record.id) glDeleteProgram(record.id);
        record = ProgramRecord{};
    }
    gDefaultProgram = 0;
}

// The locs pointer is gDefaultLocs itself; callers must not free it, which UnloadShader guards
// against.
Shader DefaultShader()
{
    return Shader{gDefaultProgram, gDefaultLocs};
}

void PrepareProgram(unsigned int program, const float mvp[16])
{
    // A Shader id of 0 asks for the default program.
    if (program == 0) program = gDefaultProgram;
    ProgramRecord *record = FindRecord(program);
    if (!record) {
        // A program LoadShader did not make (or the table was full): track it now,
        // or draw with the default one if there is no room.
        if (!AddRecord(program)) {
            program = gDefaultProgram;
            record = FindRecord(program);
        } else {
            record = FindRecord(program);
        }
    }
    // glUniform calls act on the current program, so UseProgram must come before them.
    UseProgram(program);
    RenderStats &stats = MutableRenderStats();
    // The matrix is resent only when it differs from the last one this program got; uniform values
    // stay with each program, so texture0 and colDiffuse need sending just once per record.
    if (record->locMvp >= 0 &&
        (!record->mvpSent || std::memcmp(record->mvp, mvp, sizeof record->mvp) != 0)) {
        glUniformMatrix4fv(record->locMvp, 1, GL_FALSE, mvp);
        std::memcpy(record->mvp, mvp, sizeof record->mvp);
        record->mvpSent = true;
        // uniformUpdates counts each uniform actually sent, so skipped resends show up as a lower
        // count.
        stats.uniformUpdates++;
    }
    if (record->locTexture0 >= 0 && !record->texture0Sent) {
        glUniform1i(record->locTexture0, 0);
        record->texture0Sent = true;
        stats.uniformUpdates++;
    }
    if (record->locColDiffuse >= 0 && !record->colDiffuseSent) {
        glUniform4f(record->locColDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
        record->colDiffuseSent = true;
        stats.uniformUpdates++;
    }
}

// True for the default program and for programs built with the default vertex stage; unknown
// programs report false.
bool KeepsPixelPositions(unsigned int program)
{
    if (program == 0) return true; // the default program
    const ProgramRecord *record = FindRecord(program);
    return record && record->pixelPositions;
}

// Checks that a fragment source compiles and links against the default vertex stage, then deletes
// the result, leaving no record behind.
bool TryBuildProgram(const char *fsSource, std::string *log)
{
    BuildStage failed;
    unsigned int program = BuildProgram(kDefaultVertexSource, fsSource, &failed, log);
    if (!program) return false;
    glDeleteProgram(program);
    return true;
}

} // namespace rl

// Every failure returns the default shader, so callers always get a usable Shader.
Shader LoadShader(const char *vsFileName, const char *fsFileName)
{
    using namespace rl;
    Shader fallback = DefaultShader();
    if (!GraphicsReady() || gDefaultProgram == 0) {
        TraceLog(LOG_WARNING, "SHADER: Cannot load shaders without a window");
        return fallback;
    }

    // A null file name keeps the default source for that stage.
    std::string vsText = kDefaultVertexSource;
    std::string fsText = kDefaultFragmentSource;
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

    BuildStage failed;
    std::string log;
    unsigned int program = BuildProgram(vsText.c_str(), fsText.c_str(), &failed, &log);
    if (!program) {
        // E.g. a failing fragment stage with a null vertex name names the fragment file; a link
        // failure, or a failing stage that used the default source, names the whole list instead.
        const char *culprit = failed == BuildStage::Vertex ? vsFileName : fsFileName;
        if (failed == BuildStage::Link || !culprit) culprit = files.c_str();
        TraceLog(LOG_WARNING, "SHADER: [%s] %s, using the default shader: %s", culprit,
                 StageName(failed), log.c_str());
        return fallback;
    }
    if (!AddRecord(program)) {
        glDeleteProgram(program);
        TraceLog(LOG_WARNING, "SHADER: [%s] Too many shaders loaded, using the default shader",
                 files.c_str());
        return fallback;
    }
    // Recorded so KeepsPixelPositions reports true only when the default vertex stage was used.
    FindRecord(program)->pixelPositions = vsFileName == nullptr;
    int *locs = static_cast<int *>(std::malloc(sizeof(int) * SHADER_LOC_COUNT));
    if (!locs) {
        glDeleteProgram(program);
        // Frees the slot AddRecord took, since the program was just deleted.
        FindRecord(program)->id = 0;
        return fallback;
    }
    FillLocations(program, locs);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Shader loaded successfully (%s)", program, files.c_str());
    return Shader{program, locs};
}

void UnloadShader(Shader shader)
{
    using namespace rl;
    // The default program is shared by every fallback Shader and is deleted only by
    // ShutdownShaders.
    if (shader.id == 0 || shader.id == gDefaultProgram) return;
    ProgramRecord *record = FindRecord(shader.id);
    // Ids the table does not hold are ignored, so unloading the same Shader a second time does
    // nothing.
    if (!record) return; // not one of ours, or unloaded already
    // ForgetProgram is called before the GL object is deleted, while the id is still valid.
    ForgetProgram(shader.id);
    glDeleteProgram(shader.id);
    record->id = 0;
    // Fallback shaders carry gDefaultLocs, which is static and must not reach free.
    if (shader.locs != gDefaultLocs) std::free(shader.locs);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Shader unloaded", shader.id);
}
