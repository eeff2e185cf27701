// programs.h - GPU programs: building them from GLSL, the default program, and the
// record of the uniforms each one last received. Below the batcher, above gl_state.
#ifndef RAYLIB_GFX_PROGRAMS_H
#define RAYLIB_GFX_PROGRAMS_H

#include <string>

#include "raylib.h"

namespace rl {

// Vertex attribute slots, bound by name before every link so one VAO serves all programs.
enum AttribSlot { ATTRIB_POSITION = 0, ATTRIB_TEXCOORD = 1, ATTRIB_COLOR = 2 };
// Indices into Shader::locs (an array of SHADER_LOC_COUNT ints; -1 = not present).
enum ShaderLoc {
    SHADER_LOC_POSITION = 0,
    SHADER_LOC_TEXCOORD,
    SHADER_LOC_COLOR,
    SHADER_LOC_MVP,
    SHADER_LOC_TEXTURE0,
    SHADER_LOC_COLDIFFUSE,
    SHADER_LOC_COUNT = 32
};

// Which step of a build failed.
enum class BuildStage { None, Vertex, Fragment, Link };
const char *BuildStageText(BuildStage stage);

// The default shader's sources.
extern const char *const kDefaultVertexSource;
extern const char *const kDefaultFragmentSource;

// Builds the default program; false (with a WARNING) if it fails.
bool StartPrograms();
// Deletes every program still recorded.
void StopPrograms();
Shader DefaultShader();

// Compiles and links a pair of sources with the fixed attribute slots; 0 on failure,
// with *failed naming the step and *log (if given) the compiler's or linker's log.
unsigned int BuildProgram(const char *vsSource, const char *fsSource, BuildStage *failed,
                          std::string *log);
// Compiles fsSource with the default vertex shader and links the pair, then deletes
// it. true on success; otherwise log (if given) receives the compiler or linker log.
bool TryBuildProgram(const char *fsSource, std::string *log);
void FillLocations(unsigned int program, int *locs);

// Starts recording a program built with BuildProgram; pixelPositions: it keeps the
// default vertex shader; samplesAtTexCoord: its fragment shader reads texture0 only at
// fragTexCoord (SamplesOnlyAtTexCoord below). false when the table is full.
bool RecordProgram(unsigned int program, bool pixelPositions, bool samplesAtTexCoord);
// true when a fragment shader's source provably reads its texture only at the
// interpolated texture coordinate: texture0 appears only in its declaration and in
// texture(texture0, fragTexCoord), fragTexCoord only there and in its own, and there
// is no other sampler and no macro. Anything else is taken to read anywhere.
bool FragmentSourceSamplesAtTexCoord(const char *source);
// true for a recorded program other than the default one.
bool IsRecordedProgram(unsigned int program);
// Deletes a recorded program other than the default one, binding the default one in
// its place if it is bound.
void DeleteProgram(unsigned int program);

// Binds program (0 = default) for a draw and sends mvp, texture0 = 0 and
// colDiffuse = (1,1,1,1) where they differ from what the program last received.
void PrepareProgram(unsigned int program, const float mvp[16]);
// true when program draws vertices where the batcher put them (it was built with the
// default vertex shader), so quads outside the render target can be left out.
bool KeepsPixelPositions(unsigned int program);
// true when program reads its texture only at the texture coordinate the batcher
// gave each corner, so the texels a quad reaches follow from its corners alone.
bool SamplesOnlyAtTexCoord(unsigned int program);

} // namespace rl

#endif
