// web_shading.cpp - the browser's pixels (shading.h), made llvmpipe's: the default
// shader's sources with the vertex snap, every fragment shader's colour premultiplied
// as llvmpipe rounds it (the glsl_es unit's PremultiplyOutput), and the blend function
// that goes with it.
#include "gfx/gl.h"
#include "gfx/shading.h"
#include "glsl_es/glsl_es.h"

namespace rl {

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

void UseBlendFunction()
{
    // Fragment colours leave premultiplied (ShadeFragmentSource): the same result as
    // the desktop's glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

std::string ShadeFragmentSource(const std::string &source)
{
    return PremultiplyOutput(source);
}

} // namespace rl
