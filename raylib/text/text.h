// text.h - what the text room shares: the image-font layout parser (the image_font
// unit), and the built-in default font that stands in for any font
// that cannot be loaded.
#ifndef RAYLIB_TEXT_TEXT_H
#define RAYLIB_TEXT_TEXT_H

#include "image_font/image_font_layout.h"
#include "raylib.h"

namespace rl {

// The built-in font: baseSize 10, codes 32 to 126. Its glyph tables live in static
// storage; its texture is made on first use once the renderer runs.
Font DefaultFont();
// Frees the default font's texture. CloseWindow calls it before the context goes.
void UnloadDefaultFont();

} // namespace rl

#endif
