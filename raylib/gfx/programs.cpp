// programs.cpp - building GPU programs, the default program, and the uniforms the
// batcher sends when it draws with a program.
//
// Every program is linked with the attribute slots of programs.h bound by name, so
// the batcher's single VAO feeds any of them. Each recorded program keeps the
// uniform values it last received; PrepareProgram sends only what changed.
#include "gfx/programs.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "gfx/gl.h"
#include "gfx/gl_state.h"
#if defined(__EMSCRIPTEN__)
#include "gfx/glsl_es.h"
#endif

namespace rl {

#if defined(__EMSCRIPTEN__)
// In the browser the default shader puts each vertex where Mesa's llvmpipe, which
// makes the desktop's frames, would put it. llvmpipe snaps vertices to 1/256 px;
// Chromium's software WebGL (SwiftShader) snaps them to 1/16 px, so an edge up to
// 1/32 px beside a pixel centre would land on it and the texels would shift with it.
// Here each vertex is snapped to the 1/16 px grid first, 15/512 px further on, which
// puts the edge on the same side of every pixel centre as llvmpipe's (both cover a
// centre c from a left edge at x exactly when x < c + 1/512), and fragSnapShift says
// how far that is from llvmpipe's place. The fragment shader samples the texture
// where llvmpipe's quad has this pixel, so it takes llvmpipe's texel too (pixel y
// runs down, window y up).
// What is left differs only where llvmpipe itself snaps an edge onto a pixel centre
// and its own rounding picks the texel. On a GPU, edges move by at most 1/32 px.
const char *const kDefaultVertexSource = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
out vec2 fragSnapShift;
uniform mat4 mvp;
void main()
{
    vec2 reference = floor(vertexPosition.xy * 256.0 + 0.5) / 256.0;
    vec2 snapped = floor((vertexPosition.xy + 15.0 / 512.0) * 16.0 + 0.5) / 16.0;
    fragSnapShift = snapped - reference;
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(snapped, vertexPosition.z, 1.0);
}
)";

const char *const kDefaultFragmentSource = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
in vec2 fragSnapShift;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
out vec4 finalColor;
void main()
{
    vec2 uv = fragTexCoord + dFdx(fragTexCoord) * fragSnapShift.x -
              dFdy(fragTexCoord) * fragSnapShift.y;
    vec4 texelColor = texture(texture0, uv);
    finalColor = texelColor * colDiffuse * fragColor;
}
)";
#else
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
#endif

namespace {

// What a program last received, so unchanged uniforms are not sent again.
struct ProgramRecord {
    unsigned int id = 0; // 0 = free slot
    int locMvp = -1;
    int locTexture0 = -1;
    int locColDiffuse = -1;
    bool mvpSent = false;
    bool texture0Sent = false;
    bool colDiffuseSent = false;
    bool pixelPositions = false;    // built with the default vertex shader
    bool samplesAtTexCoord = false; // reads texture0 only at fragTexCoord
    float mvp[16] = {};
};
constexpr int kMaxPrograms = 64;
ProgramRecord records[kMaxPrograms];

unsigned int defaultProgram = 0;
int defaultLocs[SHADER_LOC_COUNT];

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

unsigned int CompileStage(GLenum stage, const char *source, std::string *log)
{
#if defined(__EMSCRIPTEN__)
    // WebGL 2 takes GLSL ES 3.00 only.
    const std::string converted = ToGlslEs(source, stage == GL_FRAGMENT_SHADER);
    source = converted.c_str();
#endif
    unsigned int shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (log) *log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

// Links the two stages with the fixed attribute slots; 0 on failure (log filled).
unsigned int LinkProgram(unsigned int vs, unsigned int fs, std::string *log)
{
    unsigned int program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, ATTRIB_POSITION, "vertexPosition");
    glBindAttribLocation(program, ATTRIB_TEXCOORD, "vertexTexCoord");
    glBindAttribLocation(program, ATTRIB_COLOR, "vertexColor");
#if !defined(__EMSCRIPTEN__)
    // GLSL ES has no such call: a program's only output is at location 0 there.
    glBindFragDataLocation(program, 0, "finalColor");
#endif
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
    for (ProgramRecord &record : records)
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

bool TryBuildProgram(const char *fsSource, std::string *log)
{
    BuildStage failed;
    unsigned int program = BuildProgram(kDefaultVertexSource, fsSource, &failed, log);
    if (!program) return false;
    glDeleteProgram(program);
    return true;
}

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

bool RecordProgram(unsigned int program, bool pixelPositions, bool samplesAtTexCoord)
{
    ProgramRecord *record = FindRecord(0);
    if (!record) return false;
    *record = ProgramRecord{};
    record->id = program;
    record->locMvp = glGetUniformLocation(program, "mvp");
    record->locTexture0 = glGetUniformLocation(program, "texture0");
    record->locColDiffuse = glGetUniformLocation(program, "colDiffuse");
    record->pixelPositions = pixelPositions;
    record->samplesAtTexCoord = samplesAtTexCoord;
    return true;
}

bool IsRecordedProgram(unsigned int program)
{
    return program != 0 && program != defaultProgram && FindRecord(program) != nullptr;
}

void DeleteProgram(unsigned int program)
{
    ProgramRecord *record = IsRecordedProgram(program) ? FindRecord(program) : nullptr;
    if (!record) return;
    gl::ReleaseProgram(program, defaultProgram);
    glDeleteProgram(program);
    record->id = 0;
}

bool StartPrograms()
{
    for (ProgramRecord &record : records) record = ProgramRecord{};
    BuildStage failed;
    std::string log;
    defaultProgram = BuildProgram(kDefaultVertexSource, kDefaultFragmentSource, &failed, &log);
    if (!defaultProgram) {
        TraceLog(LOG_WARNING, "SHADER: Default shader: %s: %s", BuildStageText(failed),
                 log.c_str());
        return false;
    }
    FillLocations(defaultProgram, defaultLocs);
    RecordProgram(defaultProgram, true, true);
    TraceLog(LOG_INFO, "SHADER: [ID %u] Default shader loaded successfully", defaultProgram);
    return true;
}

void StopPrograms()
{
    for (ProgramRecord &record : records) {
        if (record.id) glDeleteProgram(record.id);
        record = ProgramRecord{};
    }
    defaultProgram = 0;
}

Shader DefaultShader()
{
    return Shader{defaultProgram, defaultLocs};
}

void PrepareProgram(unsigned int program, const float mvp[16])
{
    if (program == 0) program = defaultProgram;
    ProgramRecord *record = FindRecord(program);
    if (!record) {
        // A program LoadShader did not make (or the table was full): record it now,
        // or draw with the default one if there is no room.
        if (!RecordProgram(program, false, false)) program = defaultProgram;
        record = FindRecord(program);
    }
    gl::UseProgram(program);
    RenderStats &stats = gl::Stats();
    if (record->locMvp >= 0 &&
        (!record->mvpSent || std::memcmp(record->mvp, mvp, sizeof record->mvp) != 0)) {
        glUniformMatrix4fv(record->locMvp, 1, GL_FALSE, mvp);
        std::memcpy(record->mvp, mvp, sizeof record->mvp);
        record->mvpSent = true;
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

bool FragmentSourceSamplesAtTexCoord(const char *source)
{
    // Tokens of the source without comments: identifiers, numbers and single
    // punctuation characters.
    std::vector<std::string> tokens;
    for (const char *p = source; *p;) {
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') p++;
        } else if (p[0] == '/' && p[1] == '*') {
            const char *end = std::strstr(p + 2, "*/");
            if (!end) return false;
            p = end + 2;
        } else if (std::isalnum((unsigned char)*p) || *p == '_') {
            const char *start = p;
            while (std::isalnum((unsigned char)*p) || *p == '_') p++;
            tokens.emplace_back(start, p);
        } else if (std::isspace((unsigned char)*p)) {
            p++;
        } else {
            if (*p == '#' && std::strncmp(p, "#version", 8) != 0) return false; // macros
            tokens.emplace_back(p, p + 1);
            p++;
        }
    }
    auto at = [&](size_t i, const char *text) { return i < tokens.size() && tokens[i] == text; };
    int samplers = 0, reads = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
        const std::string &t = tokens[i];
        if (t.rfind("sampler", 0) == 0 || t.rfind("isampler", 0) == 0 ||
            t.rfind("usampler", 0) == 0)
            samplers++;
        if (t == "texture0") {
            const bool declared = i >= 2 && tokens[i - 2] == "uniform" &&
                                  tokens[i - 1] == "sampler2D" && at(i + 1, ";");
            const bool read = i >= 2 && tokens[i - 2] == "texture" && tokens[i - 1] == "(" &&
                              at(i + 1, ",") && at(i + 2, "fragTexCoord") && at(i + 3, ")");
            if (read) reads++;
            if (!declared && !read) return false;
        }
        if (t == "fragTexCoord") {
            const bool declared =
                i >= 2 && tokens[i - 2] == "in" && tokens[i - 1] == "vec2" && at(i + 1, ";");
            const bool read = i >= 4 && tokens[i - 4] == "texture" && tokens[i - 2] == "texture0";
            if (!declared && !read) return false;
        }
    }
    return samplers == 1 && reads > 0;
}

} // namespace rl
