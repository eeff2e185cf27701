// stb_web.cpp - the stb implementations for the browser build, where there is no
// system libstb to link: PNG loading (gfx/images.cpp) and PNG writing
// (capture/web_capture.cpp). stb_vorbis's is the OGG decoding unit's.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG // the only format the intro loads
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
