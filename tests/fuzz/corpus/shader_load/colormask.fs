#version 330

// Logo canvas over the tile backdrop: the backdrop colour turns transparent so the
// tiles show around the letters; other colours pass, the fill with a faint scanline.

in vec2 fragTexCoord;
in vec4 fragColor;

uniform sampler2D texture0;
uniform vec4 colDiffuse;

out vec4 finalColor;

const vec3 BACKDROP = vec3(20.0, 28.0, 48.0) / 255.0;
const vec3 FILL = vec3(72.0, 97.0, 125.0) / 255.0;
// One step of 1/255 either way still matches; two steps do not.
const float TOLERANCE = 1.5 / 255.0;
const float SCANLINE_SHADE = 0.93;

bool Matches(vec3 colour, vec3 reference)
{
    return all(lessThanEqual(abs(colour - reference), vec3(TOLERANCE)));
}

void main()
{
    vec4 texel = texture(texture0, fragTexCoord);
    if (Matches(texel.rgb, BACKDROP)) {
        finalColor = vec4(0.0);
        return;
    }
    vec4 colour = texel * colDiffuse * fragColor;
    if (Matches(texel.rgb, FILL) && mod(floor(gl_FragCoord.y), 2.0) < 1.0) {
        colour.rgb *= SCANLINE_SHADE;
    }
    finalColor = colour;
}
