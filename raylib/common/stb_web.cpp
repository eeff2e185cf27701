// stb_web.cpp - the stb implementations for the browser build, where there is no
// system libstb to link: PNG loading (gfx/images.cpp), PNG writing
// (capture/web_capture.cpp) and Vorbis decoding (audio/ogg_decode_stb.cpp).
// stb_vorbis comes last: its implementation leaves the macros L, C and R defined,
// which nothing after it may meet.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG // the only format the intro loads
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <stb_vorbis.h>
