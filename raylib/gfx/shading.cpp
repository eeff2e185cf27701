// shading.cpp - the desktop's pixels (shading.h): the driver's own, with raylib's
// default shader and straight alpha blending.
#include "gfx/shading.h"

#include "gfx/gl.h"

namespace rl {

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

void UseBlendFunction()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // alpha blends like the colours
}

std::string ShadeFragmentSource(const std::string &source)
{
    return source;
}

} // namespace rl
