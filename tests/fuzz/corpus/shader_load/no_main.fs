#version 330
out vec4 finalColor;
void paint() { finalColor = vec4(1.0); }
