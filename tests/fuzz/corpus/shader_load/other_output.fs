#version 330
uniform float level;
out vec4 colour;
void main() { colour = vec4(level); }
