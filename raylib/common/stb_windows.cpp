// stb_windows.cpp - the stb implementations for the Windows build, which has no
// system libstb to link: PNG loading (gfx/images.cpp) and PNG writing
// (capture/screenshot.cpp). PNG alone, as in the browser: LoadImage hands stb
// nothing else.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
