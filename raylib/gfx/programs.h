// programs.h - GPU programs: building them from GLSL, the default program, and the
// record of each one's locations and of the uniforms it last received. Below the
// command list, above gl_state.
#ifndef RAYLIB_GFX_PROGRAMS_H
#define RAYLIB_GFX_PROGRAMS_H

#include <string>

#include "raylib.h"
#include "raylib_tools.h"

namespace rl {

// Vertex attribute slots, bound by name before every link so one VAO serves all programs.
enum AttribSlot { kAttribPosition = 0, kAttribTexCoord = 1, kAttribColor = 2 };
// Shader::locs' indices (ShaderLoc) and DefaultShader are the tools interface's.

// Which step of a build failed.
enum class BuildStage { None, Vertex, Fragment, Link };
const char *BuildStageText(BuildStage stage);

// Builds the default program; false (with a WARNING) if it fails.
bool StartPrograms();
// Deletes every program still recorded.
void StopPrograms();

// Compiles and links a pair of sources with the fixed attribute slots; 0 on failure,
// with *failed naming the step and *log (if given) the compiler's or linker's log.
unsigned int BuildProgram(const char *vsSource, const char *fsSource, BuildStage *failed,
                          std::string *log);

// Starts recording a program built with BuildProgram and looks up its locations;
// pixelPositions: it keeps the default vertex shader; samplesAtTexCoord: its fragment
// shader reads texture0 only at fragTexCoord (raylib_tools.h). false when the
// table is full.
bool RecordProgram(unsigned int program, bool pixelPositions, bool samplesAtTexCoord);
// A recorded program's locations into locs (kShaderLocCount ints).
void CopyLocations(unsigned int program, int *locs);
// true for a recorded program other than the default one.
bool IsRecordedProgram(unsigned int program);
// Deletes a recorded program other than the default one, binding the default one in
// its place if it is bound.
void DeleteProgram(unsigned int program);

// Binds program (0 = default) for a draw and sends mvp, texture0 = 0 and
// colDiffuse = (1,1,1,1) where they differ from what the program last received.
void PrepareProgram(unsigned int program, const float mvp[16]);
// true when program draws vertices where the drawing calls put them (it was built
// with the default vertex shader), so quads outside the target can be left out.
bool KeepsPixelPositions(unsigned int program);
// true when program reads its texture only at the texture coordinate each corner
// was given, so the texels a quad reaches follow from its corners alone.
bool SamplesOnlyAtTexCoord(unsigned int program);

} // namespace rl

#endif
